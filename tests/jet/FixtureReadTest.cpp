// Reading the Access-made files: catalog, table definitions, rows, moved rows, long values.
// Value-by-value agreement with mdbtools is checked by compare_with_mdbtools.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "JetTestFiles.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/Database.h"

namespace {

// Opened for reading only, since the fixture is used in place and not from a copy.
std::unique_ptr<jet::Database> openFixture(const std::string& name) {
    return jet::Database::open(testsupport::fixturePath(name).string(), jet::OpenMode::ReadOnly);
}

// Access keeps the row count of user tables exact (some system tables' counts lag behind,
// mdbtools reads the same rows there as we do).
TEST(JetFixtures, EveryUserTableHoldsAsManyRowsAsItsDefinitionCounts) {
    // Counts the tables compared, so the test cannot pass by finding none: an empty catalog or a
    // wrong isUserTable() would leave the loop with nothing to check.
    std::size_t tables = 0;
    for (const auto& path : testsupport::allFixtures()) {
        auto db = jet::Database::open(path.string(), jet::OpenMode::ReadOnly);
        for (const jet::CatalogEntry& entry : db->catalog().entries()) {
            if (!entry.isUserTable()) continue;
            const jet::TableDefinition table = db->table(entry.name);
            EXPECT_EQ(db->readRows(table).size(), table.rowCount)
                << path.filename() << " " << entry.name;
            ++tables;
        }
    }
    EXPECT_EQ(tables, 32u);
}

TEST(JetFixtures, TableDefinitionDescribesColumnsAndIndexes) {
    auto db = openFixture("compIndexTestV2000.mdb");
    const jet::TableDefinition t = db->table("table1");  // names match without case
    EXPECT_EQ(t.name, "Table1");
    ASSERT_EQ(t.columns.size(), 3u);
    EXPECT_EQ(t.columns[0].name, "CD_AGENTE");
    EXPECT_EQ(t.columns[0].type(), jet::ColumnType::Long);
    EXPECT_TRUE(t.columns[0].isFixed());
    EXPECT_EQ(t.columns[1].name, "RS_AGENTE");
    EXPECT_EQ(t.columns[1].type(), jet::ColumnType::Text);
    EXPECT_EQ(t.columns[1].length, 110);
    EXPECT_TRUE(t.columns[1].isCompressible());
    EXPECT_EQ(t.columns[1].sortOrder, 0x0409);
    EXPECT_EQ(t.rowCount, 512u);
    ASSERT_EQ(t.realIndexes.size(), 1u);
    ASSERT_EQ(t.realIndexes[0].columns.size(), 1u);
    // An index names its columns by number, not by position in the list, so the number of the
    // first column is what has to match.
    EXPECT_EQ(t.realIndexes[0].columns[0].number, t.columns[0].number);
    // The index runs in descending order, which shows that the direction is read from the file and
    // not assumed.
    EXPECT_FALSE(t.realIndexes[0].columns[0].ascending);
    EXPECT_NE(t.realIndexes[0].rootPage, 0u);
    ASSERT_EQ(t.logicalIndexes.size(), 1u);
    EXPECT_EQ(t.tdefPages.front(), 15u);
    // The raw definition ends right after its FF FF terminator.
    ASSERT_GE(t.rawDefinition.size(), 63u);
    EXPECT_EQ(t.rawDefinition[t.rawDefinition.size() - 1], 0xFF);
    EXPECT_EQ(t.rawDefinition[t.rawDefinition.size() - 2], 0xFF);

    auto ids = openFixture("test.mdb");
    const jet::TableDefinition claroty = ids->table("ClarotyTable");
    ASSERT_FALSE(claroty.columns.empty());
    EXPECT_TRUE(claroty.columns[0].isAutoNumber());
    EXPECT_EQ(claroty.autoNumber, 2u);
    bool primaryKey = false;
    // Gathers over the whole list, because the primary key need not be the first index.
    for (const auto& index : claroty.logicalIndexes) primaryKey |= index.isPrimaryKey();
    EXPECT_TRUE(primaryKey);
}

TEST(JetFixtures, DeletedColumnsAndLongDefinitions) {
    auto db = openFixture("bigIndexTestV2000.mdb");
    const jet::TableDefinition t = db->table("Table1");
    // The definition counts six column numbers but lists two columns. The numbers of deleted
    // columns are not given back, so maxColumns must not be taken for the size of the list.
    EXPECT_EQ(t.maxColumns, 6);
    EXPECT_EQ(t.columns.size(), 2u);
    // MSysObjects' own definition is long enough to need more than one page in some files.
    std::size_t multiPage = 0;
    for (const auto& path : testsupport::allFixtures()) {
        auto file = jet::Database::open(path.string(), jet::OpenMode::ReadOnly);
        for (const auto& entry : file->catalog().entries())
            if (entry.isLocalTable() && file->table(entry.name).tdefPages.size() > 1) ++multiPage;
    }
    EXPECT_GT(multiPage, 0u);
}

TEST(JetFixtures, MovedRowsKeepTheirIdentity) {
    auto db = openFixture("overflowTestV2000.mdb");
    const jet::TableDefinition t = db->table("Table1");
    jet::TableReader reader(db->file(), t);
    std::size_t moved = 0;
    // Collects the ids to show that none is reported twice.
    std::set<jet::RowId> ids;
    for (const jet::Row& row : reader.readAll()) {
        EXPECT_TRUE(ids.insert(row.id).second);
        // readRow() returns an optional, and an empty one is never equal to a value, so this also
        // checks that the row was found.
        EXPECT_EQ(reader.readRow(row.id), row.values);
        jet::RowId storedAt;
        ASSERT_TRUE(reader.readRawRow(row.id, &storedAt));
        // storedAt tells where the bytes really lie. It differs from the row's id when the row was
        // moved and its first slot only points to the new place.
        if (storedAt != row.id) ++moved;
    }
    // Seven rows, two of them moved. If the moved copies were also listed under their own places,
    // there would be nine ids.
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(moved, 2u);
    // A visitor may read rows by id from the same reader without disturbing the scan.
    std::size_t visited = 0;
    reader.scan([&](const jet::RowId& id, const std::vector<jet::Value>& values) {
        // The read inside the visitor comes before the comparison on purpose: if it reused the
        // buffer of the scan, values would have changed by then.
        const auto again = reader.readRow(id);
        EXPECT_TRUE(again && *again == values);
        ++visited;
        // True lets the scan go on to the next row.
        return true;
    });
    EXPECT_EQ(visited, 7u);
    // The moved copies themselves are not rows of their own.
    const jet::Row first = reader.readAll().front();
    // Three ids with no row behind them: a slot number past the page's slots, the header page, and
    // page 1048576, beyond the end of the file. Each gives an empty result and not an exception.
    EXPECT_FALSE(reader.readRow(jet::RowId{first.id.page, 250}));
    EXPECT_FALSE(reader.readRow(jet::RowId{0, 0}));
    EXPECT_FALSE(reader.readRow(jet::RowId{1u << 20, 0}));
}

TEST(JetFixtures, DeletedSlotsAreSkipped) {
    auto db = openFixture("delTestV2000.mdb");
    const jet::TableDefinition t = db->table("Table");
    const auto rows = db->readRows(t);
    EXPECT_EQ(rows.size(), 2u);
    jet::Page page{};
    // The page is read directly because readRows() has already left the deleted slots out.
    db->file().read(rows.front().id.page, page);
    // A deleted row keeps its slot, so the page has more slots than the two rows returned. Slot
    // numbers of the remaining rows therefore stay valid as ids.
    EXPECT_GT(jet::DataPage(page).slotCount(), 2u);
}

TEST(JetFixtures, LongValuesOfAllThreeKinds) {
    auto db = openFixture("test2V2000.mdb");
    const jet::TableDefinition t = db->table("MSP_PROJECTS");
    const auto rows = db->readRows(t);
    ASSERT_EQ(rows.size(), 1u);
    const auto& v = rows[0].values;
    const int author = t.columnIndex("PROJ_PROP_AUTHOR");
    const int binary = t.columnIndex("RESERVED_BINARY_DATA");
    // A column that is not found gives a negative index, so both are checked before they are used
    // as subscripts.
    ASSERT_GE(author, 0);
    ASSERT_GE(binary, 0);
    ASSERT_TRUE(v[author].isText());
    EXPECT_EQ(v[author].asText().rfind("Jon Iles this is a", 0), 0u);
    ASSERT_TRUE(v[binary].isBytes());
    EXPECT_GT(v[binary].asBytes().size(), 4076u);  // a chain of long-value rows
    // The first bytes of the OLE value as Access stored them.
    const std::vector<std::uint8_t> head = {0x15, 0x1C, 0x2D, 0x00};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), v[binary].asBytes().begin()));
}

TEST(JetFixtures, DatabasePasswordDoesNotPreventReading) {
    auto with = openFixture("V2000_with-password.mdb");
    EXPECT_TRUE(with->header().hasPassword);
    // No password is given when opening; the header only reports that one is set, and the rows are
    // read all the same.
    EXPECT_EQ(with->readRows(with->table("Table1")).size(), 3u);
    auto without = openFixture("V2000_no-password.mdb");
    EXPECT_FALSE(without->header().hasPassword);
    EXPECT_EQ(without->header().version, 1);
    EXPECT_EQ(without->header().sortOrder, 0x0409);
}

TEST(JetFixtures, UnknownTableAndClosedDatabaseAreErrors) {
    auto db = openFixture("test.mdb");
    try {
        db->table("NoSuchTable");
        FAIL() << "no error";
    } catch (const jet::Error& e) {
        // The message has to name both the file and the table, as either may be the mistake.
        EXPECT_NE(std::string(e.what()).find("test.mdb"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("NoSuchTable"), std::string::npos);
    }
    // Names are matched without regard to case here too.
    EXPECT_TRUE(db->hasTable("CLAROTYTABLE"));
    // System tables are not listed as user tables, but can be read.
    const auto names = db->tableNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "MSysObjects"), 0);
    EXPECT_TRUE(db->hasTable("MSysObjects"));
    // The catalog is itself a table, with its definition on page 2.
    EXPECT_EQ(db->table("MSysObjects").firstPage(), 2u);
    db->close();
    EXPECT_FALSE(db->isOpen());
    // After close() a call is refused with an error instead of answering from what was read
    // earlier.
    EXPECT_THROW(db->tableNames(), jet::Error);
}

}  // namespace
