#include "JetTestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/jet/Database.h"

namespace jettest {

std::filesystem::path fixtureDir() { return TESSALY_JET_FIXTURES; }

std::filesystem::path fixture(const std::string& name) { return fixtureDir() / name; }

std::vector<std::filesystem::path> allFixtures() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fixtureDir()))
        if (entry.path().extension() == ".mdb") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jettest-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::size_t readEverything(const std::string& path) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    std::size_t rows = 0;
    for (const jet::CatalogEntry& entry : db->catalog().entries()) {
        if (!entry.isLocalTable()) continue;
        const jet::TableDefinition table = db->table(entry.name);
        db->scan(table, [&](const jet::RowId&, const std::vector<jet::Value>&) {
            ++rows;
            return true;
        });
    }
    return rows;
}

}  // namespace jettest
