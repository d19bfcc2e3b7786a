#pragma once

#include <string>
#include <vector>

#include "platform/jet/Database.h"
#include "platform/jet/TableDefinition.h"

namespace jet {

// Checks every index of a table against its rows and against the shape Access expects,
// and returns the problems found, one sentence each, starting with the index name
// ("index PrimaryKey: ..."); empty when all is well. Checked:
//   - pages: index pages of the right type and owner, free-space fields that match the
//     entries, pages listed in the index's usage map, root without siblings;
//   - tree: every page reached once, all leaves on one level, node entries equal to the
//     last entry below them, a tail child on every node with two or more children,
//     prev/next chains of every level in tree order;
//   - entries: strictly ascending, exactly one per live row (none for rows an index that
//     ignores nulls leaves out), none pointing at a deleted or missing row, each equal to
//     the key the row's values give (when the key can be encoded), no repeated key in a
//     unique index (rows with all indexed columns null excepted).
// At most a few problems per index are listed in full, then their count. Throws Error
// only when the table itself cannot be read.
std::vector<std::string> checkIndexes(Database& db, const TableDefinition& table);

}  // namespace jet
