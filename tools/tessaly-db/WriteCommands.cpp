// Commands that change rows: insert, update, delete, populate.

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Command.h"
#include "JsonObjectReader.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

namespace tessaly_db {

namespace {

// Both codes count as text. forColumn treats a column with any other code as one whose numeric
// text may become an integer.
bool isTextColumn(const jet::Column& c) { return c.typeCode == 0x0A || c.typeCode == 0x0C; }

// A value from the command line or from JSON in the kind the column stores: numbers for
// text columns become their decimal text, numeric text for number columns its number.
jet::Value forColumn(const jet::Column& c, const jet::Value& v) {
    // An integer for a text column is stored as its digits: JSON 42 becomes the text "42".
    if (isTextColumn(c) && v.isInt()) return jet::Value(std::to_string(v.asInt()));
    if (!isTextColumn(c) && v.isText()) {
        const std::string& t = v.asText();
        char* end = nullptr;
        // strtoll leaves end at the first character it could not use, so the text converts only
        // when end has reached the terminator: "42" becomes 42, while "12a" and "4.5" fall through
        // unchanged. An empty text also leaves end at the terminator, hence the test that keeps it
        // from becoming 0.
        const long long n = std::strtoll(t.c_str(), &end, 10);
        if (!t.empty() && end && *end == '\0') return jet::Value(static_cast<std::int64_t>(n));
    }
    return v;
}

// Sets the members of a JSON object into values (one per column of table).
void assignMembers(const jet::TableDefinition& table, const std::string& json,
                   std::vector<jet::Value>& values) {
    // Only the named members are set; the other columns keep what the caller put in values. An
    // unknown name throws, and since callers write only after this returns, the row being built is
    // not written.
    for (const auto& [name, value] : readJsonObject(json)) {
        const int i = table.columnIndex(name);
        if (i < 0) throw std::runtime_error("table " + table.name + " has no column " + name);
        values[static_cast<std::size_t>(i)] =
            forColumn(table.columns[static_cast<std::size_t>(i)], value);
    }
}

// The pointer leads into table.columns, so it is valid only while that table exists and its
// columns stay unchanged. Null means that no column is an AutoNumber.
const jet::Column* autoNumberColumn(const jet::TableDefinition& table) {
    for (const jet::Column& c : table.columns)
        if (c.isAutoNumber()) return &c;
    return nullptr;
}

// Rows of table whose column equals the text value (compared in the column's kind).
std::vector<jet::Row> matchingRows(jet::Database& db, const jet::TableDefinition& table,
                                   const std::string& column, const std::string& text) {
    const int i = table.columnIndex(column);
    if (i < 0) throw std::runtime_error("table " + table.name + " has no column " + column);
    // The command line delivers text, so "7" has to become the integer 7 before it can equal a
    // stored number.
    const jet::Value wanted =
        forColumn(table.columns[static_cast<std::size_t>(i)], jet::Value(text));
    // The whole table is read and filtered here; matches keep the order in which readRows gave
    // them.
    std::vector<jet::Row> rows;
    for (jet::Row& row : db.readRows(table))
        if (row.values[static_cast<std::size_t>(i)] == wanted) rows.push_back(std::move(row));
    return rows;
}

int runInsert(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError{"expects two arguments"};
    // Only the definition is kept. The read-only database is a temporary that ends with this
    // statement, before the writer opens the same file.
    jet::TableDefinition table =
        jet::Database::open(args[0], jet::OpenMode::ReadOnly)->table(args[1]);
    jet::TableWriter writer(args[0]);
    const jet::Column* autoNumber = autoNumberColumn(table);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Blank lines are skipped, including one that holds just the carriage return of CR LF
        // input.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // A fresh vector for each line, so nothing carries over from the row before.
        std::vector<jet::Value> values(table.columns.size());
        assignMembers(table, line, values);
        // Each line is inserted before the next one is read, so a bad line ends the command after
        // the inserts of the lines above it.
        const jet::InsertedRow row = writer.insert(table.name, values);
        if (autoNumber) {
            const int i = table.columnIndex(autoNumber->name);
            // The number is taken from the row that insert returned, not from values, which holds
            // only what the JSON line set.
            std::printf("%lld\n",
                        static_cast<long long>(row.values[static_cast<std::size_t>(i)].asInt()));
        }
    }
    return 0;
}

// Runs change on every row of TABLE (args[1]) whose COLUMN (args[2]) equals VALUE
// (args[3]), one commit each, from the rows as read before the first change; prints the
// count.
int changeMatchingRows(const std::vector<std::string>& args,
                       const std::function<void(jet::TableWriter&, const jet::TableDefinition&,
                                                const jet::Row&)>& change) {
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(args[1]);
    const std::vector<jet::Row> rows = matchingRows(*db, table, args[2], args[3]);
    // The reader is closed before the writer opens the same file; table and rows are local objects
    // and stay usable.
    db->close();
    jet::TableWriter writer(args[0]);
    // When a change throws, the loop ends there and no count is printed, though earlier rows have
    // already been handled.
    for (const jet::Row& row : rows) change(writer, table, row);
    std::printf("%zu\n", rows.size());
    return 0;
}

int runUpdate(const std::vector<std::string>& args) {
    if (args.size() != 5) throw UsageError{"expects five arguments"};
    return changeMatchingRows(args, [&](jet::TableWriter& writer, const jet::TableDefinition& table,
                                        const jet::Row& row) {
        // Starting from a copy keeps the columns that the JSON does not name. The writer gets both
        // the row as it was read and the new values.
        std::vector<jet::Value> values = row.values;
        assignMembers(table, args[4], values);
        writer.update(table.name, row.id, row.values, values);
    });
}

int runDelete(const std::vector<std::string>& args) {
    if (args.size() != 4) throw UsageError{"expects four arguments"};
    return changeMatchingRows(
        args, [](jet::TableWriter& writer, const jet::TableDefinition& table, const jet::Row& row) {
            writer.remove(table.name, row.id, row.values);
        });
}

// Generated clients "Client 000001" <client000001@example.com>, numbered on from the
// table's current row count, all in one commit.
int runPopulate(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError{"expects two arguments"};
    char* end = nullptr;
    const long count = std::strtol(args[1].c_str(), &end, 10);
    // Trailing characters, as in "10x", leave *end non-zero and are refused. strtol clamps a
    // number too large for long, which then fails the upper limit.
    if (!end || *end || count < 0 || count > 10'000'000)
        throw UsageError{"N must be a number from 0 to 10000000"};
    const jet::TableDefinition table =
        jet::Database::open(args[0], jet::OpenMode::ReadOnly)->table("tblClients");
    const int name = table.columnIndex("FullName");
    const int email = table.columnIndex("Email");
    // The columns are found by name, so their position does not matter, and a table without them
    // is refused before any write.
    if (name < 0 || email < 0) throw std::runtime_error("tblClients lacks FullName or Email");
    std::vector<std::vector<jet::Value>> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        char number[16];
        // With a row count of 41 the first number is 42, printed as "000042". Six digits is a
        // minimum width, so 1234567 prints in full.
        std::snprintf(number, sizeof number, "%06lu",
                      static_cast<unsigned long>(table.rowCount + i + 1));
        // Columns other than the two set below stay default-constructed.
        std::vector<jet::Value> values(table.columns.size());
        values[static_cast<std::size_t>(name)] = jet::Value(std::string("Client ") + number);
        values[static_cast<std::size_t>(email)] =
            jet::Value(std::string("client") + number + "@example.com");
        rows.push_back(std::move(values));
    }
    // The writer is first opened here, when every row is already built in memory.
    jet::TableWriter(args[0]).appendMany(table.name, rows);
    return 0;
}

// These file-scope objects register the commands as the program starts, so main can look them up
// by name. The second string is the argument list shown in the help and after a UsageError.
RegisterCommand insertCommand{
    {"insert", "FILE TABLE",
     "append the rows read from stdin (one JSON object per line); prints each new AutoNumber",
     &runInsert}};
RegisterCommand updateCommand{
    {"update", "FILE TABLE COLUMN VALUE JSON",
     "set the members of JSON in every row whose COLUMN equals VALUE; prints the count",
     &runUpdate}};
RegisterCommand deleteCommand{{"delete", "FILE TABLE COLUMN VALUE",
                               "delete every row whose COLUMN equals VALUE; prints the count",
                               &runDelete}};
RegisterCommand populateCommand{
    {"populate", "FILE N", "append N generated clients to tblClients in one commit", &runPopulate}};

}  // namespace

}  // namespace tessaly_db
