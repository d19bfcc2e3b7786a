// Rows written by our engine read back the same in our reader, mdbtools and mdb-reader,
// and the file stays sound (tessaly-db check), on new databases and on copies of
// Access-made files.

#include <gtest/gtest.h>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableReader.h"

namespace jetwrite_test {
namespace {

struct RoundTripCase {
    const char* fixture;  // nullptr: a database made by createDatabase
    const char* table;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) {
    return out << (c.fixture ? c.fixture : "created") << ":" << c.table;
}

// Values for a new row: every text column gets a distinct short text, every whole-number
// column a distinct number (indexes may require them), other columns stay null
// (AutoNumber is assigned).
jet::RowValues generatedRow(const jet::TableDefinition& table, int n) {
    jet::RowValues values(table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const jet::Column& c = table.columns[i];
        if (c.typeCode == 0x0A) {
            std::string text =
                "r" + std::to_string(n) + "c" + std::to_string(i) + (n % 3 ? " Ünïcode ✓" : "");
            values[i] =
                jet::Value(text.substr(0, std::min<std::size_t>(text.size(), c.length / 2)));
        } else if ((c.typeCode == 0x03 || c.typeCode == 0x04) && !c.isAutoNumber()) {
            values[i] = jet::Value(10000 + n);
        }
    }
    return values;
}

// The same row with every text column as long as the column allows: the row no longer
// fits where it was, so it moves and leaves a pointer behind.
jet::RowValues grown(const jet::TableDefinition& table, jet::RowValues values, char fill) {
    for (std::size_t i = 0; i < table.columns.size(); ++i)
        if (table.columns[i].typeCode == 0x0A)
            values[i] = jet::Value(std::string(table.columns[i].length / 2, fill));
    return values;
}

jet::TableDefinition definition(const std::string& path, const std::string& table) {
    return jet::Database::open(path, jet::OpenMode::ReadOnly)->table(table);
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, InsertUpdateMoveDeleteReadBackAlikeAndCheckClean) {
    TempFolder folder;
    const RoundTripCase& c = GetParam();
    std::string path;
    if (c.fixture) {
        path = folder.copyOfFixture(c.fixture);
    } else {
        path = folder.file("new.mdb");
        jet::createDatabase(path);
    }
    const jet::TableDefinition table = definition(path, c.table);
    const TableRows original = readTable(path, c.table);
    const std::size_t before = original.ids.size();
    jet::TableWriter writer(path);

    std::vector<jet::RowValues> batch;
    for (int n = 0; n < 40; ++n) batch.push_back(generatedRow(table, n));
    writer.insertMany(table.name, batch);
    writer.insert(table.name, generatedRow(table, 1000));

    const TableRows rows = readTable(path, c.table);
    ASSERT_EQ(rows.ids.size(), before + 41);
    const auto current = [&](jet::RowId id) {
        auto values = jet::Database::open(path, jet::OpenMode::ReadOnly)->readRow(table, id);
        EXPECT_TRUE(values.has_value()) << "row " << id.page << ":" << id.row << " vanished";
        return values.value_or(jet::RowValues(table.columns.size()));
    };
    const std::size_t last = rows.ids.size() - 1;
    // Grow three rows (they move), grow one of them again (its moved copy is replaced),
    // shrink one, then delete a moved row and two plain ones. RowIds never change.
    for (std::size_t i : {last - 1, last - 5, last - 9}) {
        const jet::RowId id = rows.ids[i];
        EXPECT_EQ(writer.update(table.name, id, current(id),
                                grown(table, current(id), char('a' + i % 20))),
                  id);
    }
    writer.update(table.name, rows.ids[last - 5], current(rows.ids[last - 5]),
                  grown(table, current(rows.ids[last - 5]), 'y'));
    writer.update(table.name, rows.ids[last], current(rows.ids[last]), generatedRow(table, 2000));
    for (std::size_t i : {last - 9, last - 2, last - 20})
        writer.remove(table.name, rows.ids[i], current(rows.ids[i]));

    EXPECT_EQ(readTable(path, c.table).ids.size(), before + 41 - 3);
    EXPECT_EQ(integrityProblems(path), "");
    // Rows that were there before are untouched, every column type included.
    for (std::size_t i = 0; i < original.ids.size(); ++i)
        EXPECT_EQ(current(original.ids[i]), original.values[i]) << "row " << i << " changed";
    // The readers print text and whole numbers alike; other types each their own way.
    std::vector<std::string> compared;
    for (const jet::Column& column : table.columns)
        if (column.typeCode == 0x0A || column.typeCode == 0x02 || column.typeCode == 0x03 ||
            column.typeCode == 0x04)
            compared.push_back(column.name);
    // With no such column the readers must still agree on the number of rows.
    if (compared.empty()) compared.push_back("(no comparable column)");
    const std::string lines = expectReadersAgree(path, c.table, compared);
    std::size_t longest = 0;
    for (const jet::Column& column : table.columns)
        if (column.typeCode == 0x0A) longest = std::max<std::size_t>(longest, column.length / 2);
    if (longest > 0) {  // tables with text: the row grown twice reads back
        EXPECT_NE(lines.find(std::string(std::min<std::size_t>(longest, 20), 'y')),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CreatedAndAccessMade, RoundTrip,
    ::testing::Values(
        RoundTripCase{nullptr, "tblClients"}, RoundTripCase{nullptr, "tblSetup"},
        RoundTripCase{"V2000_no-password.mdb", "Table1"},    // AutoNumber primary key
        RoundTripCase{"overflowTestV2000.mdb", "Table1"},    // moved and short rows already
        RoundTripCase{"delColTestV2000.mdb", "Table1"},      // deleted columns
        RoundTripCase{"delTestV2000.mdb", "Table"},          // deleted rows, UCS-2 text
        RoundTripCase{"compIndexTestV2000.mdb", "Table1"},   // two-level index, 512 rows
        RoundTripCase{"fixedTextTestV2000.mdb", "users"},    // text index, fixed text
        RoundTripCase{"fixedNumericTestV2000.mdb", "test"},  // memo and OLE kept as stored
        RoundTripCase{"test2V2000.mdb", "MSP_PROJECTS"},     // long-value chains, non-ASCII
        RoundTripCase{"testUnicodeCompV2003.mdb", "Table"},  // Access 2003, Unicode text index
        RoundTripCase{"testIndexPropertiesV2000.mdb", "TableIgnoreNulls1"},
        RoundTripCase{"test.mdb", "ClarotyTable"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        std::string name = std::string(info.param.fixture ? info.param.fixture : "created") + "_" +
                           info.param.table;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(CreatedDatabase, HoldsTheTwoEmptyTablesForEveryReader) {
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    EXPECT_EQ(integrityProblems(path), "");
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    EXPECT_EQ(db->tableNames(), (std::vector<std::string>{"tblSetup", "tblClients"}));
    std::vector<std::string> setupColumns;
    for (const jet::Column& c : db->table("tblSetup").columns) setupColumns.push_back(c.name);
    EXPECT_EQ(setupColumns, (std::vector<std::string>{"ID", "SMTP", "Port", "Type", "Username",
                                                      "Password", "FromEmail", "SSL"}));
    for (const char* table : {"tblSetup", "tblClients"})
        EXPECT_EQ(expectReadersAgree(path, table), "");
}

TEST(CreatedDatabase, AutoNumbersCountOnAndSettingsRoundTrip) {
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    jet::TableWriter writer(path);
    EXPECT_EQ(writer.insert("tblClients", client("Ann", "ann@example.com")).values[0],
              jet::Value(1));
    EXPECT_EQ(writer.insert("tblClients", client("Bob", "bob@example.com")).values[0],
              jet::Value(2));
    const jet::RowValues settings{
        jet::Value(), "smtp.example.com", "465",        "Simple Login", "user",
        "pa\"ss",     "from@example.com", jet::Value(1)};
    const jet::InsertedRow row = writer.insert("tblSetup", settings);
    EXPECT_EQ(row.values[0], jet::Value(1));
    EXPECT_EQ(rowsAsReadBy("mdb-json", path, "tblSetup"),
              "{\"FromEmail\": \"from@example.com\", \"ID\": 1, \"Password\": \"pa\\\"ss\", "
              "\"Port\": \"465\", "
              "\"SMTP\": \"smtp.example.com\", \"SSL\": 1, \"Type\": \"Simple Login\", "
              "\"Username\": \"user\"}\n");
    EXPECT_EQ(expectReadersAgree(path, "tblClients"),
              "{\"Email\": \"ann@example.com\", \"FullName\": \"Ann\", \"ID\": 1}\n"
              "{\"Email\": \"bob@example.com\", \"FullName\": \"Bob\", \"ID\": 2}\n");
}

// Past 512 pages the inline usage maps (512 pages each) no longer reach: the table maps
// turn page-based and the global map grows.
TEST(CreatedDatabase, GrowsPastWhatInlineUsageMapsCover) {
    TempFolder folder;
    const std::string path = folder.file("big.mdb");
    jet::createDatabase(path);
    jet::TableWriter writer(path);
    std::vector<jet::RowValues> rows;
    for (int n = 0; n < 6000; ++n)
        // "✓" keeps the text out of the one-byte compressed form: two bytes a character.
        rows.push_back(
            client("Client ✓ " + std::to_string(n) + " " + std::string(200, 'a' + n % 26),
                   "client" + std::to_string(n) + "@example.com"));
    writer.insertMany("tblClients", rows);
    ASSERT_GT(fileBytes(path).size(), 600u * 4096u);
    TableRows stored = readTable(path, "tblClients");
    for (std::size_t i = 0; i < 60; ++i) {
        jet::RowValues changed = stored.values[i * 50];
        changed[2] = jet::Value("changed" + std::to_string(i) + "@example.com");
        writer.update("tblClients", stored.ids[i * 50], stored.values[i * 50], changed);
        writer.remove("tblClients", stored.ids[i * 50 + 1], stored.values[i * 50 + 1]);
    }
    writer.insertMany("tblClients", {client("After", "after@example.com")});
    EXPECT_EQ(readTable(path, "tblClients").ids.size(), 6000u - 60u + 1u);
    EXPECT_EQ(integrityProblems(path), "");
    expectReadersAgree(path, "tblClients");
}

}  // namespace
}  // namespace jetwrite_test

namespace jetwrite_test {
namespace {

// Writing a row back with the values it has must give the very bytes Access wrote: same
// compression choices, same layout, memo references, deleted columns' bytes and null bits
// kept. (Rows written before a column was added are the exception: they are rewritten in
// the current layout, so overflowTestV2000 is not listed.)
class AccessBytes : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(AccessBytes, UnchangedRowsRewriteToTheSameBytes) {
    TempFolder folder;
    const std::string path = folder.copyOfFixture(GetParam().fixture);
    std::vector<jet::Row> rows;
    std::vector<jet::Bytes> before;
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition table = db->table(GetParam().table);
        rows = db->readRows(table);
        jet::TableReader reader(db->file(), table);
        for (const jet::Row& row : rows) before.push_back(*reader.readRawRow(row.id));
    }
    ASSERT_FALSE(rows.empty());
    jet::TableWriter writer(path);
    for (const jet::Row& row : rows)
        writer.update(GetParam().table, row.id, row.values, row.values);
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(GetParam().table);
    jet::TableReader reader(db->file(), table);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(*reader.readRawRow(rows[i].id), before[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(
    AccessMade, AccessBytes,
    ::testing::Values(RoundTripCase{"delColTestV2000.mdb", "Table1"},  // deleted columns
                      RoundTripCase{"compIndexTestV2000.mdb", "Table1"},
                      RoundTripCase{"testUnicodeCompV2003.mdb", "Table"},
                      RoundTripCase{"fixedTextTestV2000.mdb", "users"},
                      RoundTripCase{"test2V2000.mdb", "MSP_PROJECTS"},  // memo chains, OLE
                      RoundTripCase{"fixedNumericTestV2000.mdb", "test"},
                      RoundTripCase{"delTestV2000.mdb", "Table"}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) {
        std::string name = info.param.fixture;
        return name.substr(0, name.find('.'));
    });

}  // namespace
}  // namespace jetwrite_test
