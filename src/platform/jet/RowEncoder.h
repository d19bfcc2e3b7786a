#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/ByteView.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

// The stored bytes of each column of one row, as found in its raw bytes (no decoding).
// present[i] / bytes[i] follow TableDefinition::columns; a Boolean is present when true.
// What belongs to deleted columns (no longer in the definition) is kept as it was: the
// fixed area, the data at var indexes no current column uses, the null-mask bits.
struct RawFields {
    std::vector<bool> present;
    std::vector<Bytes> bytes;
    Bytes fixedArea;
    std::vector<std::pair<std::uint16_t, Bytes>> otherVarData;  // (var index, bytes)
    Bytes nullMask;
    static RawFields split(const TableDefinition& table, ByteView row);
};

// Builds the stored bytes of a row from its values, in the layout the reader decodes
// (RowDecoder.h): u16 column count = max_cols; the fixed area at full size (null fixed
// columns keep zero bytes); the variable data in var-index order; eod, the var-offset
// table (reversed, one entry per var index including deleted columns, zero length for
// nulls) and its count; the null mask sized from max_cols.
//
// Text is stored compressed (FF FE + one byte per character) when the column allows it,
// every character is U+0001..U+00FF and there are more than 2 characters, as Access does;
// else as UTF-16LE.
//
// Columns whose values this encoder does not write (Memo, OLE, GUID, Numeric, unknown
// types) are copied from `previous` (the row's stored fields) when their value did not
// change; a new or changed value for them is refused. Deleted columns keep their bytes. Throws
// Error (message without the file path) for: a value of the wrong kind, a number out of range, text
// longer than the column, a row longer than a page allows.
class RowEncoder {
public:
    static constexpr std::size_t kMaxRowSize = 4060;

    explicit RowEncoder(const TableDefinition& table) : table_(table) {}

    // previousValues/previous: the row as stored before an update (decoded and raw);
    // both null for an insert.
    Bytes encode(const std::vector<Value>& values, const std::vector<Value>* previousValues,
                 const RawFields* previous) const;

    // Stored form of one value of a column this encoder writes (no null handling).
    Bytes encodeField(const Column& column, const Value& value) const;

private:
    [[noreturn]] void refuse(const Column& column, const std::string& reason) const;

    const TableDefinition& table_;
};

}  // namespace jet
