#pragma once

#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace jet {

// Checks the consistency of a whole database file and returns the problems found, one
// sentence each; empty when the file is sound. Checked, for every local table (system
// tables included):
//   - pages: no page claimed twice (table definitions, data pages through the owned-pages
//     maps, index pages through the index maps, long-value pages, usage-map rows and
//     bitmap pages), no claimed page marked free in the global map, every page past the
//     file's end marked free;
//   - usage maps: every data page of a table in its owned map and every owned page a data
//     page of that table; the free-space map a subset of the owned map;
//   - data pages: free-space field equal to the space the slots leave, slot offsets in
//     order, moved rows pointing at a moved copy (0x8000) of the same table;
//   - counts: the row count of the definition equal to the live rows; the AutoNumber value
//     not below the largest stored key;
//   - indexes: checkIndexes (IndexCheck.h).
// Reads one snapshot of the file (holding the shared commit lock throughout). Throws Error
// only when the file cannot be read at all.
std::vector<std::string> checkDatabase(Database& db);

}  // namespace jet
