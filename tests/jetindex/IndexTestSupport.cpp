#include "IndexTestSupport.h"

#include "Oracles.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "platform/jet/Catalog.h"
#include "platform/jet/IndexTree.h"
#include "platform/jet/PageAllocator.h"
#include "platform/jet/WriteSession.h"

namespace jetindex {
namespace {

// Pages read straight from the file; the walk never writes.
class ReadOnlyPages : public jet::IndexPageStore {
public:
    explicit ReadOnlyPages(jet::PageFile& file) : file_(file) {}
    const jet::Page& readPage(std::uint32_t number) override {
        jet::Page& page = pages_[number];
        file_.read(number, page);
        return page;
    }
    jet::Page& writePage(std::uint32_t) override { throw std::logic_error("read-only walk"); }
    std::uint32_t allocateIndexPage(const jet::RealIndex&) override {
        throw std::logic_error("read-only walk");
    }
    void freeIndexPage(const jet::RealIndex&, std::uint32_t) override {
        throw std::logic_error("read-only walk");
    }
    const std::string& path() const override { return file_.path(); }

private:
    jet::PageFile& file_;
    std::map<std::uint32_t, jet::Page> pages_;
};

// Lines printed by a command (stdout); throws when it cannot run or fails, so that a file
// the oracle cannot read fails the test.
std::vector<std::string> commandLines(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run: " + command);
    std::vector<std::string> lines;
    std::string line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            lines.push_back(line);
            line.clear();
        }
    }
    if (!line.empty()) lines.push_back(line);
    if (::pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
    return lines;
}

std::string quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string hex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::vector<jet::TableDefinition> allTables(jet::Database& db) {
    std::vector<jet::TableDefinition> tables;
    for (const jet::CatalogEntry& entry : db.catalog().entries()) {
        if (!entry.isLocalTable()) continue;
        jet::TableDefinition table = jet::TableDefinition::read(db.file(), entry.tdefPage());
        table.name = entry.name;
        tables.push_back(std::move(table));
    }
    return tables;
}

std::vector<jet::IndexEntry> indexEntries(jet::Database& db, const jet::TableDefinition& table,
                                          const jet::RealIndex& index) {
    ReadOnlyPages pages(db.file());
    return jet::IndexTree(pages, table, index).entries();
}

std::uint8_t pageType(jet::Database& db, std::uint32_t n) {
    jet::Page page{};
    db.file().read(n, page);
    return page[0];
}

void editTable(const std::string& path, const std::string& table,
               const std::function<void(jet::TableEditor&)>& body) {
    jet::WriteSession session(path);
    session.commit([&](jet::PageTransaction& tx) {
        jet::PageAllocator allocator(tx);
        // Read through the session's own file: a Database would wait for the commit lock
        // this commit holds.
        const jet::Catalog catalog = jet::Catalog::read(session.file());
        const jet::CatalogEntry* entry = catalog.findTable(table);
        if (!entry) throw std::runtime_error("no table " + table);
        jet::TableDefinition definition =
            jet::TableDefinition::read(session.file(), entry->tdefPage());
        definition.name = entry->name;
        jet::TableEditor editor(tx, allocator, std::move(definition));
        body(editor);
        editor.finish();
    });
}

std::optional<std::size_t> mdbJsonRowCount(const std::string& path, const std::string& table) {
    if (!testsupport::oracleReady(testsupport::Oracle::MdbJson)) return std::nullopt;
    return commandLines("mdb-json " + quoted(path) + " " + quoted(table)).size();
}

std::optional<std::size_t> mdbReaderRowCount(const std::string& path, const std::string& table) {
    const std::filesystem::path script = testsupport::oraclesFolder() / "dump-table.mjs";
    if (!testsupport::oracleReady(testsupport::Oracle::MdbReader)) return std::nullopt;
    return commandLines("node " + quoted(script.string()) + " " + quoted(path) + " " +
                        quoted(table))
        .size();
}

}  // namespace jetindex
