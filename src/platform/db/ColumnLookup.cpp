/*
 * Resolves a column name to its index in the table definition, and turns a miss into an error that
 * carries the name, the table and the name's recorded position.
 */
#include "platform/db/ColumnLookup.h"

#include "platform/db/DbError.h"

namespace db {

int findColumn(const jet::TableDefinition& table, const sql::NameRef& name) {
    const int index = table.columnIndex(name.name.toStdString());
    if (index < 0) {
        throw DbError(QStringLiteral("Unknown column '%1' in table %2 (position %3)")
                          .arg(name.name, QString::fromStdString(table.name))
                          .arg(name.position)
                          .toStdString());
    }
    return index;
}

}  // namespace db
