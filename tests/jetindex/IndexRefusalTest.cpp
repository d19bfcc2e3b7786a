// Rows the indexes must refuse leave the file byte for byte as it was, with an error that
// names what is wrong; rows Access would accept go in.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "IndexTestSupport.h"
#include "platform/jet/Error.h"
#include "platform/jet/IndexCheck.h"
#include "platform/jet/IndexKey.h"
#include "platform/jet/TableWriter.h"

namespace {

using testsupport::TempFolder;

using Named = std::map<std::string, jet::Value>;

// Builds a full row in the table's column order from just the named values. Columns left out keep
// a default Value, which is how the cases below insert nulls. The database is opened read-only and
// closed again on return, so it does not stay open across the write that follows.
jet::RowValues rowOf(const std::string& path, const std::string& tableName, const Named& named) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    jet::RowValues values(table.columns.size());
    for (const auto& [name, value] : named)
        values.at(static_cast<std::size_t>(table.columnIndex(name))) = value;
    return values;
}

// Runs the index check on a freshly opened database, so it sees what is in the file and not a
// writer's state. An empty result means nothing was found.
std::vector<std::string> problems(const std::string& path, const std::string& tableName) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    return jet::checkIndexes(*db, db->table(tableName));
}

// Returns the first match in reading order, or nullopt. The comparison is exact, so "more" does
// not find "MORE", although a unique index treats the two as equal.
std::optional<jet::Row> rowWhere(const std::string& path, const std::string& tableName,
                                 const std::string& column, const std::string& text) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    const auto position = static_cast<std::size_t>(table.columnIndex(column));
    // isText is tested first, so rows with a null in this column are passed over.
    for (jet::Row& row : db->readRows(table))
        if (row.values[position].isText() && row.values[position].asText() == text) return row;
    return std::nullopt;
}

struct RefusedInsert {
    const char* why;
    Named values;
    // Each part must occur somewhere in the error text; wording around the parts is free.
    std::vector<std::string> messageParts;
};

// The cases share one copy of the fixture, because a refused insert must leave nothing behind for
// the next case. In the last case the bytes F0 9F 98 80 are the UTF-8 form of code point 0x1F600,
// which the message must name as U+1F600.
TEST(IndexRefusal, RefusedInsertsChangeNothing) {
    // TableUnique1_temp: "row" Text primary key, "data" Text unique index (nulls may repeat).
    const RefusedInsert cases[] = {
        {"unique text index, differing only in case",
         {{"row", "row90"}, {"data", "STUFF"}},
         {"data", "duplicate", "TableUnique1_temp"}},
        {"primary key, differing only in case",
         {{"row", "ROW0"}, {"data", "new"}},
         {"row", "duplicate"}},
        {"null primary key", {{"data", "new"}}, {"row", "must have a value"}},
        {"character outside the sort order's table",
         {{"row", "row\xF0\x9F\x98\x80"}, {"data", "new"}},
         {"column row", "U+1F600"}},
    };
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testIndexPropertiesV2000.mdb");
    const auto before = jetindex::fileBytes(path);
    for (const RefusedInsert& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            jet::TableWriter(path).insert("TableUnique1_temp",
                                          rowOf(path, "TableUnique1_temp", c.values));
            // Reached just when insert did not throw. The failure is not fatal, so the byte
            // comparison below still runs and shows whether the file changed.
            ADD_FAILURE() << "accepted";
        } catch (const jet::Error& e) {
            for (const std::string& part : c.messageParts)
                EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
        }
        EXPECT_EQ(jetindex::fileBytes(path), before);
    }
}

TEST(IndexRefusal, UniqueIndexesAcceptRepeatedNullsAndOwnKeys) {
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testIndexPropertiesV2000.mdb");
    jet::TableWriter writer(path);
    // Neither row names "data", so both put a null under its unique index, and both must go in.
    writer.insert("TableUnique1_temp", rowOf(path, "TableUnique1_temp", {{"row", "row50"}}));
    writer.insert("TableUnique1_temp", rowOf(path, "TableUnique1_temp", {{"row", "row51"}}));

    // Changing "more" to "MORE" keeps the row's own key; to "Stuff" it meets another row's.
    const auto more = rowWhere(path, "TableUnique1_temp", "data", "more");
    // Fatal on purpose, since the optional is dereferenced from here on.
    ASSERT_TRUE(more);
    // The temporary database lives until the end of this statement, so it is closed before the
    // writer updates the file.
    const std::size_t data =
        static_cast<std::size_t>(jet::Database::open(path, jet::OpenMode::ReadOnly)
                                     ->table("TableUnique1_temp")
                                     .columnIndex("data"));
    jet::RowValues changed = more->values;
    changed[data] = "MORE";
    writer.update("TableUnique1_temp", more->id, more->values, changed);
    // Taken after the accepted update, so the comparison below covers the refused one alone.
    const auto before = jetindex::fileBytes(path);
    // Starts from changed, not from more->values, because update is given the row's present values
    // along with the new ones, and the row now holds "MORE".
    jet::RowValues clash = changed;
    clash[data] = "Stuff";
    EXPECT_THROW(writer.update("TableUnique1_temp", more->id, changed, clash), jet::Error);
    EXPECT_EQ(jetindex::fileBytes(path), before);
    // Checks that the two inserts and the accepted update left the indexes in agreement with the
    // rows.
    EXPECT_TRUE(problems(path, "TableUnique1_temp").empty());
}

TEST(IndexRefusal, IndexThatIgnoresNullsLeavesNullRowsOut) {
    // TableIgnoreNulls1: "data" has an index that ignores nulls.
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testIndexPropertiesV2000.mdb");
    jet::TableWriter writer(path);
    for (int i = 0; i < 40; ++i) {
        Named values{{"row", "extra" + std::to_string(i)}};
        // Odd numbers get a value and even ones stay null: i = 1 stores "value 1", i = 0 stores no
        // data. That makes 20 rows of each kind.
        if (i % 2) values["data"] = "value " + std::to_string(i);
        writer.insert("TableIgnoreNulls1", rowOf(path, "TableIgnoreNulls1", values));
    }
    EXPECT_TRUE(problems(path, "TableIgnoreNulls1").empty());
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table("TableIgnoreNulls1");
    const auto dataColumn = static_cast<std::size_t>(table.columnIndex("data"));
    std::size_t nonNull = 0;
    // Adds 1 for a row with data and 0 for a null. Rows already in the fixture are counted too, so
    // the total may exceed the 20 added here.
    for (const jet::Row& row : db->readRows(table)) nonNull += !row.values[dataColumn].isNull();
    for (const jet::RealIndex& index : table.realIndexes) {
        // Other indexes of the table are skipped, as the expected count holds only where null rows
        // are left out.
        if (!jet::ignoresNulls(index)) continue;
        EXPECT_EQ(jetindex::indexEntries(*db, table, index).size(), nonNull);
    }
}

TEST(IndexRefusal, RowsMissingFromADamagedIndexAreNotDeleted) {
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testUnicodeCompV2003.mdb");
    // Filled inside the block and used after it. Leaving the block closes both the database and
    // the stream, so the damaged page is written out before the check and the delete read the
    // file.
    jet::Row victim;
    {
        // Point the text index's entry for one row at a slot that does not exist.
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition table = db->table("Table");
        const jet::RealIndex* text = nullptr;
        // Index columns refer to a column by its number, not by its position in the table, hence
        // the lookup through columnByNumber.
        for (const jet::RealIndex& index : table.realIndexes)
            if (table.columnByNumber(index.columns[0].number)->name == "Unicode") text = &index;
        ASSERT_TRUE(text);
        jet::Page page{};
        db->file().read(text->rootPage, page);
        jet::IndexPage leaf = jet::IndexPage::decode(page, text->rootPage, path);
        // The root must itself be a leaf: then the entries are right on this page, and rewriting
        // one page is enough to do the damage.
        ASSERT_TRUE(leaf.leaf);
        const jet::RowId target = leaf.entries.back().row;
        // The row is read while its entry is still right; remove later needs both its id and its
        // values.
        victim = jet::Row{target, *db->readRow(table, target)};
        // Only the row number changes. The key and the page number stay, so the entry keeps its
        // place in the order but no longer leads to the victim.
        leaf.entries.back().row.row = 200;
        leaf.encode(page);
        // Opening for both input and output keeps the existing content; output alone would
        // truncate the file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(text->rootPage) * jet::kPageSize);
        file.write(reinterpret_cast<const char*>(page.data()), jet::kPageSize);
    }
    // Proves that the damage took effect; without it the refusal below could have another cause.
    EXPECT_FALSE(problems(path, "Table").empty());
    const auto before = jetindex::fileBytes(path);
    try {
        jet::TableWriter(path).remove("Table", victim.id, victim.values);
        ADD_FAILURE() << "deleted";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Compact and Repair"), std::string::npos) << e.what();
    }
    EXPECT_EQ(jetindex::fileBytes(path), before);
}

TEST(IndexRefusal, TablesSortedByAnotherOrderAreNotWritten) {
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testIndexPropertiesV2000.mdb");
    {
        // Give the indexed text column "data" the sort order 0x0419 (Cyrillic).
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition table = db->table("TableUnique1_temp");
        // Offset of the two sort order bytes, counted from the start of the definition's first
        // page.
        const std::uint32_t offset = table.column("data")->descriptorOffset + 11;
        // Keeps both bytes within that first page, since the seek below is relative to it.
        ASSERT_LT(offset + 2, jet::kPageSize);
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(static_cast<std::streamoff>(table.firstPage()) * jet::kPageSize + offset);
        // Low byte first: 0x19 + (0x04 << 8) = 0x0419, the number the error must show.
        file.write("\x19\x04", 2);
    }
    const auto before = jetindex::fileBytes(path);
    try {
        // The new row leaves "data" null, so the refusal has to come from the column's sort order
        // and not from a text that cannot be encoded.
        jet::TableWriter(path).insert("TableUnique1_temp",
                                      rowOf(path, "TableUnique1_temp", {{"row", "row77"}}));
        ADD_FAILURE() << "accepted";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("sort order 0x0419"), std::string::npos) << e.what();
    }
    EXPECT_EQ(jetindex::fileBytes(path), before);
}

}  // namespace
