#include "common/TableCsvExport.h"

#include "common/CsvText.h"
#include "platform/db/FieldValue.h"
#include "platform/jet/Database.h"

#include <charconv>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kPieceSize = 1u << 16;

// The field's text in `buffer`, as the client window shows the value. Plain whole numbers
// (the key of every row) are written straight; the rest goes through the shared formatting.
std::string_view fieldText(const jet::Value& value, const jet::Column& column,
                           std::string& buffer) {
    if (value.isText()) return value.asText();
    if (value.isInt() && column.type() != jet::ColumnType::Currency) {
        buffer.resize(24);  // a 64-bit number, sign included, takes at most 20 characters
        const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value.asInt());
        buffer.resize(static_cast<std::size_t>(end.ptr - buffer.data()));
        return buffer;
    }
    buffer = db::toText(value, column).toStdString();
    return buffer;
}

}  // namespace

void exportTableCsv(jet::Database& database, const jet::TableDefinition& table,
                    const std::function<void(std::string_view)>& write) {
    std::string out(kUtf8ByteOrderMark);
    std::vector<std::string_view> fields;
    for (const jet::Column& column : table.columns) fields.emplace_back(column.name);
    appendCsvRecord(out, fields);

    std::vector<std::string> converted(table.columns.size());
    database.scan(table, [&](const jet::RowId&, const std::vector<jet::Value>& values) {
        for (std::size_t i = 0; i < values.size(); ++i)
            fields[i] = fieldText(values[i], table.columns[i], converted[i]);
        appendCsvRecord(out, fields);
        if (out.size() >= kPieceSize) {
            write(out);
            out.clear();
        }
        return true;
    });
    write(out);
}
