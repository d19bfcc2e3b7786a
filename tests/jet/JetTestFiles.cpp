/*
 * Moves whole files between disk and memory, and reads a database from end to end, so that tests
 * can alter bytes, write them out and see how the reader copes.
 */
#include "JetTestFiles.h"

#include <fstream>
#include <stdexcept>

#include "platform/jet/Database.h"

namespace jettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing fixture throws a standard exception and not jet::Error, so it cannot pass for the
    // error a test expects.
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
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
            // Returning true keeps the scan going to the last row.
            return true;
        });
    }
    return rows;
}

}  // namespace jettest
