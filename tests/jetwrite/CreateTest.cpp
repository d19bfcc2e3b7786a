// A new database's system tables are defined as the Jet engine defines them in a database
// it made itself (adox_jet4.mdb), and its catalog reads the same in every reader.

#include <gtest/gtest.h>

#include <sstream>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Database.h"

namespace jetwrite_test {
namespace {

// The parts of a table definition that readers and Access rely on, as text.
std::string shape(const jet::TableDefinition& t) {
    std::ostringstream out;
    out << "type " << int(t.tableType) << " max " << t.maxColumns << " var " << t.varColumnCount
        << "\n";
    for (const jet::Column& c : t.columns)
        out << c.number << " " << c.name << " type " << int(c.typeCode) << " flags " << int(c.flags)
            << (c.isFixed() ? " fixed@" + std::to_string(c.fixedOffset)
                            : " var#" + std::to_string(c.varIndex))
            << " length " << c.length << "\n";
    for (const jet::RealIndex& i : t.realIndexes) {
        out << "index flags " << int(i.flags) << " on";
        for (const jet::IndexColumn& c : i.columns)
            out << " " << c.number << (c.ascending ? "+" : "-");
        out << "\n";
    }
    for (const jet::LogicalIndex& i : t.logicalIndexes)
        out << "logical " << i.name << " kind " << int(i.indexType) << "\n";
    for (const jet::LongValueMaps& m : t.longValueMaps)
        out << "long values of " << m.columnNumber << "\n";
    return out.str();
}

TEST(Create, SystemTablesAreDefinedAsTheJetEngineDefinesThem) {
    TempFolder folder;
    const std::string path = folder.file("new.mdb");
    jet::createDatabase(path);
    auto made = jet::Database::open(path, jet::OpenMode::ReadOnly);
    auto reference =
        jet::Database::open(testsupport::fixturePath("adox_jet4.mdb"), jet::OpenMode::ReadOnly);
    for (const char* table : {"MSysObjects", "MSysACEs", "MSysQueries", "MSysRelationships"}) {
        jet::TableDefinition ours = made->table(table);
        jet::TableDefinition jets = reference->table(table);
        // The Jet engine stores system table columns alphabetically, its indexes in its own
        // order; compare them in column-number and name order.
        std::sort(jets.logicalIndexes.begin(), jets.logicalIndexes.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        std::sort(ours.logicalIndexes.begin(), ours.logicalIndexes.end(),
                  [](const auto& a, const auto& b) { return a.name < b.name; });
        auto byColumns = [](const jet::RealIndex& a, const jet::RealIndex& b) {
            return a.columns.front().number < b.columns.front().number;
        };
        std::sort(jets.realIndexes.begin(), jets.realIndexes.end(), byColumns);
        std::sort(ours.realIndexes.begin(), ours.realIndexes.end(), byColumns);
        std::sort(jets.longValueMaps.begin(), jets.longValueMaps.end(),
                  [](const auto& a, const auto& b) { return a.columnNumber < b.columnNumber; });
        EXPECT_EQ(shape(ours), shape(jets)) << table;
    }
    // The catalog rows of the system objects are those the Jet engine writes.
    const std::vector<std::string> columns{"Id", "ParentId", "Name", "Type", "Flags"};
    const std::string jetRows =
        rowsAsReadBy("mdb-json", testsupport::fixturePath("adox_jet4.mdb"), "MSysObjects", columns);
    const std::string ourRows = expectReadersAgree(path, "MSysObjects", columns);
    std::istringstream lines(jetRows);
    for (std::string line; std::getline(lines, line);)
        EXPECT_NE(ourRows.find(line), std::string::npos) << line;
    EXPECT_NE(ourRows.find("\"Name\": \"tblClients\""), std::string::npos);
}

}  // namespace
}  // namespace jetwrite_test
