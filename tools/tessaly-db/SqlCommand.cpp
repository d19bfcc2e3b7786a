// The sql command: runs one select statement of the data layer's subset on a file and
// prints the result the way `export` prints a table.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <QString>

#include "Command.h"
#include "JsonRowWriter.h"
#include "platform/db/SelectResult.h"
#include "platform/jet/Database.h"

namespace tessaly_db {

namespace {

// One JSON object per result row and line, keys in the statement's column order.
int runSql(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError{"expects two arguments"};
    auto database = jet::Database::open(args[0], jet::OpenMode::ReadOnly);
    const db::SelectResult result = db::runSelect(*database, QString::fromStdString(args[1]));
    std::vector<JsonColumn> columns;
    for (const db::ResultField& field : result.fields) {
        const jet::Column& column =
            result.table.columns[static_cast<std::size_t>(field.tableColumn)];
        columns.push_back(JsonColumn{column.name, column.typeCode});
    }
    std::string out;
    std::vector<jet::Value> values(result.fields.size());
    for (int position = 0; position < result.rows.size(); ++position) {
        const jet::Value* row = result.rows.row(position);
        for (std::size_t i = 0; i < result.fields.size(); ++i)
            values[i] = row[result.fields[i].tableColumn];
        appendJsonRow(out, columns, values);
        if (out.size() > (1u << 16)) {
            writeOut(out);
            out.clear();
        }
    }
    writeOut(out);
    return 0;
}

RegisterCommand sqlCommand{{"sql", "FILE STATEMENT",
                            "run a select statement and print each result row as one JSON "
                            "object per line",
                            &runSql}};

}  // namespace

}  // namespace tessaly_db
