#pragma once

#include <functional>
#include <string_view>

namespace jet {
class Database;
struct TableDefinition;
}  // namespace jet

// Writes every row of `table` as CSV that spreadsheets read right: the UTF-8 byte-order
// mark, a header of the column names, then one record per row in the order the table
// stores them (see appendCsvRecord for quoting and formula-like texts). Null is an empty
// field; numbers, dates and yes/no values are written as the client window shows them.
// The text goes to `write` in pieces of about 64 KiB.
void exportTableCsv(jet::Database& database, const jet::TableDefinition& table,
                    const std::function<void(std::string_view)>& write);
