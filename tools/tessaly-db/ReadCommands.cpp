// Read-only commands: tables, export.

#include <cstdio>
#include <string>
#include <vector>

#include "Command.h"
#include "JsonRowWriter.h"
#include "common/VisibleText.h"
#include "platform/jet/Database.h"

namespace tessaly_db {

namespace {

int runTables(const std::vector<std::string>& args) {
    if (args.size() != 1) throw UsageError{"expects one argument"};
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    std::string out;
    // A name is outside text: a file may name a table with control characters.
    for (const std::string& name : db->tableNames())
        out += VisibleText(std::string_view(name)) + "\n";
    writeOut(out);
    return 0;
}

// One JSON object per row and line, keys in column order.
int runExport(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError{"expects two arguments"};
    auto db = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(args[1]);
    std::vector<JsonColumn> columns;
    for (const jet::Column& c : table.columns) columns.push_back(JsonColumn{c.name, c.typeCode});
    const JsonRowWriter writer(std::move(columns));
    // Rows are written in batches so that output keeps pace without a write per row.
    std::string out;
    db->scan(table, [&](const jet::RowId&, const std::vector<jet::Value>& values) {
        writer.append(out, values);
        if (out.size() > (1u << 16)) {
            writeOut(out);
            out.clear();
        }
        return true;
    });
    writeOut(out);
    return 0;
}

RegisterCommand tables{
    {"tables", "FILE", "print the names of the user tables, one per line", &runTables}};
RegisterCommand exportRows{
    {"export", "FILE TABLE", "print every row of TABLE as one JSON object per line", &runExport}};

}  // namespace

}  // namespace tessaly_db
