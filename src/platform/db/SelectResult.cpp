#include "platform/db/SelectResult.h"

#include "platform/db/ColumnLookup.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"
#include "platform/db/RowFilter.h"
#include "platform/db/RowOrder.h"
#include "platform/db/SqlParser.h"
#include "platform/jet/Database.h"

#include <optional>

namespace db {
namespace {

std::vector<ResultField> resultFields(const sql::SelectStatement& statement,
                                      const jet::TableDefinition& table) {
    std::vector<ResultField> fields;
    if (statement.allColumns) {
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            fields.push_back({QString::fromStdString(table.columns[i].name), int(i)});
        return fields;
    }
    for (const sql::NameRef& name : statement.columns) {
        const int column = findColumn(table, name);
        // Compares the resolved column index, not the spelling, so two spellings that lead to the
        // same column count as a duplicate.
        for (const ResultField& field : fields) {
            if (field.tableColumn == column) {
                throw DbError(QStringLiteral("The column '%1' is listed twice (position %2)")
                                  .arg(name.name)
                                  .arg(name.position)
                                  .toStdString());
            }
        }
        fields.push_back({QString::fromStdString(table.columns[column].name), column});
    }
    return fields;
}

std::vector<OrderColumn> orderColumns(const sql::SelectStatement& statement,
                                      const jet::TableDefinition& table) {
    std::vector<OrderColumn> terms;
    for (const sql::OrderTerm& term : statement.orderBy) {
        const int column = findColumn(table, term.column);
        terms.push_back({column, table.columns[column].type(), term.descending});
    }
    return terms;
}

jet::TableDefinition readTable(jet::Database& database, const sql::NameRef& name) {
    const std::string tableName = name.name.toStdString();
    try {
        if (!database.hasTable(tableName)) {
            throw DbError(
                QString::fromLatin1(kNoSuchTable).arg(name.name).arg(name.position).toStdString());
        }
        return database.table(tableName);
    } catch (const jet::Error& e) {
        throw DbError(
            QString::fromLatin1(kCannotRead).arg(QString::fromUtf8(e.what())).toStdString());
    }
}

}  // namespace

SelectResult runSelect(jet::Database& database, const QString& statement) {
    const sql::SelectStatement parsed = sql::parseSelect(statement);
    SelectResult result;
    result.table = readTable(database, parsed.table);
    result.fields = resultFields(parsed, result.table);
    std::optional<RowFilter> filter;
    if (parsed.hasWhere) filter = RowFilter::compile(parsed.where, result.table);
    const RowOrder order(orderColumns(parsed, result.table));

    result.rows = RowStore(static_cast<int>(result.table.columns.size()));
    try {
        database.scan(result.table, [&](const jet::RowId& id, const std::vector<jet::Value>& row) {
            if (!filter || filter->matches(row.data())) {
                result.rows.append(id, row);
            }
            return true;
        });
    } catch (const jet::Error& e) {
        throw DbError(
            QString::fromLatin1(kCannotRead).arg(QString::fromUtf8(e.what())).toStdString());
    }
    if (!order.empty()) result.rows.reorder(order.sortedPositions(result.rows));
    return result;
}

}  // namespace db
