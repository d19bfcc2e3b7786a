#include "common/TableCsvExport.h"

#include "common/CsvText.h"
#include "platform/db/FieldValue.h"
#include "platform/jet/Database.h"

#include <string>
#include <vector>

namespace {

constexpr std::size_t kPieceSize = 1u << 16;

}  // namespace

void exportTableCsv(jet::Database& database, const jet::TableDefinition& table,
                    const std::function<void(std::string_view)>& write) {
    std::string out(kUtf8ByteOrderMark);
    std::vector<std::string_view> fields;
    for (const jet::Column& column : table.columns) fields.emplace_back(column.name);
    appendCsvRecord(out, fields);

    std::vector<std::string> converted(table.columns.size());
    database.scan(table, [&](const jet::RowId&, const std::vector<jet::Value>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (values[i].isText()) {
                fields[i] = values[i].asText();
            } else {
                converted[i] = db::toText(values[i], table.columns[i]).toStdString();
                fields[i] = converted[i];
            }
        }
        appendCsvRecord(out, fields);
        if (out.size() >= kPieceSize) {
            write(out);
            out.clear();
        }
        return true;
    });
    write(out);
}
