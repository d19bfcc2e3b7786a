/*
 * Turns a stored row into one Value per table column, in two passes. locate() reads the row's own
 * counts and offsets, checks them against the row's length and notes where each column lies;
 * decode() then hands those byte ranges to decodeField(), which converts by type. Memo and OLE
 * bytes take a detour through LongValueReader when one is given. decode() keeps its ranges in the
 * shared fields_, so one decoder cannot serve two threads at the same time.
 */
#include "platform/jet/RowDecoder.h"

#include <cstdio>
#include <cstring>

#include "platform/jet/Error.h"
#include "platform/jet/LongValueReader.h"
#include "platform/jet/Text.h"

namespace jet {

namespace {

template <typename T>
T load(const std::uint8_t* p) {
    T v;
    std::memcpy(&v, p, sizeof v);  // the file is little-endian, as is every target we build for
    return v;
}

// The first three groups are little-endian numbers, while the last eight bytes print in stored
// order. The text is 38 characters long, so 40 leaves room for the terminator.
std::string formatGuid(const std::uint8_t* g) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  le32(g), le16(g + 4), le16(g + 6), g[8], g[9], g[10], g[11], g[12], g[13], g[14],
                  g[15]);
    return buffer;
}

// Numeric: byte 0 sign (non-zero = negative), then four little-endian u32 groups, the most
// significant group first; value = magnitude / 10^scale.
std::string formatNumeric(const std::uint8_t* p, std::uint8_t scale) {
    unsigned __int128 magnitude = 0;
    for (int group = 0; group < 4; ++group) magnitude = (magnitude << 32) | le32(p + 1 + 4 * group);
    std::string digits;
    // Runs at least once, so a magnitude of zero yields "0".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale > 38) scale = 38;
    if (scale > 0) {
        // Pads so that a digit stands before the point: magnitude 5 at scale 2 gets 2 + 1 - 1 = 2
        // zeros, giving "005", and becomes "0.05".
        if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
        digits.insert(digits.end() - scale, '.');
    }
    // Zero with its sign byte set prints without a minus.
    if (p[0] != 0 && digits.find_first_not_of("0.") != std::string::npos) digits.insert(0, "-");
    return digits;
}

}  // namespace

RowDecoder::RowDecoder(const PageFile& file, const TableDefinition& table,
                       LongValueReader* longValues)
    : file_(file), table_(table), longValues_(longValues) {
    // Either sign is enough: a table whose count is above zero may have no variable column left in
    // its list, yet locate() must still expect the trailer.
    hasVariableColumns_ = table.varColumnCount > 0;
    for (const Column& c : table.columns)
        if (!c.isFixed()) hasVariableColumns_ = true;
}

void RowDecoder::fail(const std::string& reason) const {
    file_.fail(
        "damaged row in table " +
        (table_.name.empty() ? "at page " + std::to_string(table_.firstPage()) : table_.name) +
        ": " + reason);
}

void RowDecoder::locate(ByteView row, std::vector<Field>& fields) const {
    fields.assign(table_.columns.size(), Field{});
    const std::size_t size = row.size();
    const std::uint8_t* r = row.data();
    if (size < 2) fail("shorter than its column count");
    const std::uint16_t columnCount = le16(r);
    // One bit per column, rounded up to whole bytes: 10 columns take (10 + 7) / 8 = 2.
    const std::size_t maskSize = (columnCount + 7u) / 8u;
    if (size < 2 + maskSize) fail("too short for its null mask");
    const std::size_t maskStart = size - maskSize;
    auto present = [&](std::uint16_t number) {
        return number < columnCount && (r[maskStart + number / 8] & (1u << (number % 8)));
    };

    // Variable area trailer: n at maskStart-2, var_offset[i] at maskStart-4-2i,
    // eod at maskStart-4-2n.
    std::size_t varCount = 0;
    std::size_t dataEnd = maskStart;  // end of fixed + variable data
    std::size_t eod = 0;
    if (hasVariableColumns_) {
        if (maskStart < 4) fail("too short for its variable-column table");
        varCount = le16(r + maskStart - 2);
        // The trailer takes 4 + 2n bytes below the mask, and 2 more belong to the column count at
        // the front. With the mask at 30 and n = 2, n sits at 28, the offsets of variable indexes
        // 0 and 1 at 26 and 24, and eod at 22, which is also dataEnd.
        if (maskStart < 4 + 2 * varCount + 2) fail("variable-column count beyond the row");
        eod = le16(r + maskStart - 4 - 2 * varCount);
        dataEnd = maskStart - 4 - 2 * varCount;
        if (eod > dataEnd) fail("variable data ends beyond the row");
    }
    auto varOffset = [&](std::size_t i) -> std::size_t { return le16(r + maskStart - 4 - 2 * i); };
    // The fixed area ends where the variable data begins.
    const std::size_t fixedEnd = !hasVariableColumns_ ? dataEnd : varCount > 0 ? varOffset(0) : eod;
    if (fixedEnd > dataEnd) fail("variable data starts beyond the row");

    // Rows written before columns were added hold fewer fixed columns: the first
    // (column_count - n) fixed columns, in column-number order, are in the row.
    const std::size_t fixedInRow = columnCount > varCount ? columnCount - varCount : 0;
    std::size_t fixedSeen = 0;
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& c = table_.columns[i];
        Field& f = fields[i];
        if (c.typeCode == static_cast<std::uint8_t>(ColumnType::Boolean)) {
            f.present = present(c.number);
            // Booleans flagged fixed take up a place in this count although they occupy no bytes;
            // leaving them out would shift the index of the columns after them.
            if (c.isFixed()) ++fixedSeen;
            continue;
        }
        if (c.isFixed()) {
            const std::size_t index = fixedSeen++;
            if (!present(c.number) || index >= fixedInRow) continue;
            const std::size_t width =
                fixedSize(c.typeCode) ? static_cast<std::size_t>(fixedSize(c.typeCode)) : c.length;
            const std::size_t start = 2 + std::size_t{c.fixedOffset};
            if (start + width > fixedEnd) fail("column " + c.name + " lies beyond the fixed area");
            f = Field{true, static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(width)};
            continue;
        }
        if (!present(c.number) || c.varIndex >= varCount) continue;
        const std::size_t start = varOffset(c.varIndex);
        // A column ends where the next index starts, the last one at eod. Equal start and end give
        // a present field of size 0, which is not null.
        const std::size_t end = c.varIndex + 1u < varCount ? varOffset(c.varIndex + 1u) : eod;
        if (start > end || end > dataEnd) fail("column " + c.name + " has impossible offsets");
        f = Field{true, static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end - start)};
    }
}

void RowDecoder::decode(ByteView row, std::vector<Value>& values) const {
    locate(row, fields_);
    values.resize(table_.columns.size());
    for (std::size_t i = 0; i < table_.columns.size(); ++i) {
        const Column& c = table_.columns[i];
        const Field& f = fields_[i];
        // A clear bit means false here; a Boolean does not decode to null.
        if (c.typeCode == static_cast<std::uint8_t>(ColumnType::Boolean)) {
            values[i] = Value(f.present);
        } else if (!f.present) {
            values[i] = Value();
        } else {
            decodeField(c, ByteView(row.data() + f.offset, f.size), values[i]);
        }
    }
}

void RowDecoder::decodeField(const Column& c, ByteView bytes, Value& out) const {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    auto need = [&](std::size_t width) {
        // Too few bytes are an error; those beyond the width are ignored.
        if (n < width)
            fail("column " + c.name + " holds " + std::to_string(n) + " bytes, " +
                 typeName(c.typeCode) + " needs " + std::to_string(width));
    };
    switch (static_cast<ColumnType>(c.typeCode)) {
    case ColumnType::Boolean: out = Value(true); return;
    case ColumnType::Byte:
        need(1);
        out = Value(std::int64_t{p[0]});
        return;
    case ColumnType::Integer:
        need(2);
        out = Value(std::int64_t{load<std::int16_t>(p)});
        return;
    case ColumnType::Long:
        need(4);
        out = Value(std::int64_t{load<std::int32_t>(p)});
        return;
    case ColumnType::Currency:
        need(8);
        out = Value(std::int64_t{load<std::int64_t>(p)});
        return;
    case ColumnType::Single:
        need(4);
        out = Value(static_cast<double>(load<float>(p)));
        return;
    case ColumnType::Double:
    case ColumnType::DateTime:
        need(8);
        out = Value(load<double>(p));
        return;
    case ColumnType::GUID:
        need(16);
        out = Value(formatGuid(p));
        return;
    case ColumnType::Numeric:
        need(17);
        out = Value(formatNumeric(p, c.scale));
        return;
    case ColumnType::Text: {
        // Reuses a string already in out, so decoding many rows into the same values can spare
        // allocations.
        if (!out.isText()) out.data().emplace<std::string>();
        decodeJetText(p, n, std::get<std::string>(out.data()));
        return;
    }
    case ColumnType::Memo:
    case ColumnType::OLE: {
        if (!longValues_) {
            out = Value(Bytes(p, p + n));
            return;
        }
        need(12);
        Bytes data = longValues_->read(bytes);
        if (c.typeCode == static_cast<std::uint8_t>(ColumnType::Memo))
            out = Value(decodeJetText(data.data(), data.size()));
        else
            out = Value(std::move(data));
        return;
    }
    case ColumnType::Binary:
    default: out = Value(Bytes(p, p + n)); return;
    }
}

}  // namespace jet
