#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

// Index keys of rows, as Access writes them.
//
// A key is the concatenation, over the index's columns in index order, of:
//   null value:     00 (ascending column) or FF (descending column)
//   other values:   7F + value bytes (ascending) or 80 + the value bytes inverted
// where the value bytes are, by column type:
//   Byte                      the byte
//   Integer, Long, Currency   big-endian two's complement, sign bit flipped
//   Single, Double, DateTime  big-endian IEEE; sign bit flipped when positive, every bit
//                             inverted when negative
//   Binary                    8-byte segments, each followed by 09 when more follow, the last
//                             zero-padded and followed by its length (descending: the
//                             intermediate 09 bytes stay as they are)
//   Text, Memo                the General sort order key (SortKey.h; its own descending form)
// Other column types (Boolean, GUID, Numeric, OLE) have no key writer here: tables with
// indexes over them are refused for writing.

// Whether the index keeps its keys unique: its unique flag, or a primary key uses it.
bool isUniqueIndex(const TableDefinition& table, const RealIndex& index);
// Whether an index leaves out rows whose indexed columns are all null.
inline bool ignoresNulls(const RealIndex& index) { return index.flags & kIndexIgnoreNulls; }
// Whether no indexed column may be null (a primary key, or the required flag).
bool requiresValues(const TableDefinition& table, const RealIndex& index);

// The names of the logical indexes that use this real index ("PrimaryKey"), joined with
// "/", for messages; "#n" when none names it.
std::string indexName(const TableDefinition& table, const RealIndex& index);

// Why this engine cannot keep the table's indexes exact, or nullopt when it can: a text
// column of an index sorted by another order than General (0x0409, version 0), or an index
// column of a type without a key writer.
std::optional<std::string> unwritableIndexReason(const TableDefinition& table);

// The key of one row for one index. values are the row's values in the order of
// table.columns. nullopt when the row has no entry in this index (all indexed columns null
// in an index that ignores nulls). Throws Error naming `path`, the table, the column and
// the reason when the key cannot be made: a character of a text value outside the sort
// order's table (also naming the character), a null in an index that requires values, a
// value of the wrong kind, or a column type without a key writer.
std::optional<std::string> rowIndexKey(const TableDefinition& table, const RealIndex& index,
                                       const std::vector<Value>& values, const std::string& path);

// Whether every indexed column of the row is null (such rows may repeat in unique indexes).
bool allIndexedColumnsNull(const TableDefinition& table, const RealIndex& index,
                           const std::vector<Value>& values);

}  // namespace jet
