#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/ByteView.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

class LongValueReader;

// Decodes the bytes of one table row into values, in the order of TableDefinition::columns.
//
// Row layout, ascending addresses (row length R, null mask m = (column_count + 7) / 8):
//   u16 column_count      number of columns when the row was written (<= max_cols)
//   fixed area            each fixed column at 2 + its fixed offset
//   variable data
//   u16 eod               [only with variable columns] end of the variable data
//   u16 var_offset[n-1] .. var_offset[0]   start of each variable column, stored reversed
//   u16 n                 number of var-offset entries
//   null mask, m bytes    bit = column number, LSB first; 1 = present, 0 = null
//
// Columns are read by their flags, not their type (Long/DateTime/GUID columns flagged
// variable exist). A column whose number is >= column_count, a fixed column beyond the
// fixed area of a short row, and a variable column whose var index is >= n are null.
// Boolean has no bytes: its null-mask bit is the value.
class RowDecoder {
public:
    // longValues reads Memo/OLE values stored outside the row; it may be null, then those
    // columns decode to their raw 12-byte reference.
    RowDecoder(const TableDefinition& table, LongValueReader* longValues);

    // Decodes row into values (resized to the column count). Throws Error via fail when
    // the row's structure does not fit in its bytes.
    void decode(ByteView row, std::vector<Value>& values) const;

    // Decodes one column's stored bytes (type-specific, without null handling).
    Value decodeField(const Column& column, ByteView bytes) const;

private:
    const TableDefinition& table_;
    LongValueReader* longValues_;
    std::string context_;  // "table X" for error messages
};

}  // namespace jet
