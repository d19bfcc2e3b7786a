#pragma once

#include "platform/db/RowStore.h"
#include "platform/jet/TableDefinition.h"

#include <QString>
#include <vector>

namespace jet {
class Database;
}

namespace db {

// One column of a statement's result: its name as the table spells it and where it is
// among the table's columns.
struct ResultField {
    QString name;
    int tableColumn = -1;
};

// The result of a select: the table it reads, the fields it shows and the matching rows
// in result order.
struct SelectResult {
    jet::TableDefinition table;
    std::vector<ResultField> fields;
    RowStore rows;
};

// Parses and runs `statement` on `database`. Everything that can be refused (syntax,
// unknown table or column, a number compared with text) is refused before the first row
// is read, and any failure throws DbError; there is no partial result.
SelectResult runSelect(jet::Database& database, const QString& statement);

}  // namespace db
