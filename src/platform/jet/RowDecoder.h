#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/ByteView.h"
#include "platform/jet/PageFile.h"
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
    // columns decode to their raw stored bytes (12-byte reference and inline data).
    // file is used for error messages only.
    RowDecoder(const PageFile& file, const TableDefinition& table, LongValueReader* longValues);

    // Decodes row into values (resized to the column count). Throws Error naming the file
    // when the row's structure does not fit in its bytes.
    void decode(ByteView row, std::vector<Value>& values) const;

    // Decodes one column's stored bytes into out (type-specific, without null handling).
    void decodeField(const Column& column, ByteView bytes, Value& out) const;

    // Where each column's bytes are in a row: present == false for a null column.
    // Booleans are present when their bit is set and have no bytes.
    struct Field {
        bool present = false;
        std::uint16_t offset = 0;
        std::uint16_t size = 0;
    };
    void locate(ByteView row, std::vector<Field>& fields) const;

private:
    [[noreturn]] void fail(const std::string& reason) const;

    const PageFile& file_;
    const TableDefinition& table_;
    LongValueReader* longValues_;
    bool hasVariableColumns_ = false;
    mutable std::vector<Field> fields_;  // scratch of decode()
};

}  // namespace jet
