#pragma once

#include "platform/db/SqlStatement.h"
#include "platform/jet/TableDefinition.h"

namespace db {

// Position of the named column in `table.columns` (names match without regard to case).
// Throws DbError "Unknown column '<name>' in table <table> (position N)".
int findColumn(const jet::TableDefinition& table, const sql::NameRef& name);

}  // namespace db
