/*
 * Builds the bytes of a row from values, the reverse of decoding. encode() first settles for each
 * column whether it is present and what bytes it stores, using encodeField() for the types it can
 * write, then lays out column count, fixed area, variable data, offset table and null mask in that
 * order. When a row is being replaced, RawFields::split() takes the old row apart, and encode()
 * carries over from it what the values cannot express: data of columns no longer in the table and
 * unchanged fields of types it cannot write.
 */
#include "platform/jet/RowEncoder.h"

#include <algorithm>
#include <cstring>

#include "platform/jet/Coding.h"
#include "platform/jet/Error.h"
#include "platform/jet/Text.h"

namespace jet {

namespace {

// Types whose values this encoder writes from a Value.
bool isWritable(std::uint8_t typeCode) {
    switch (typeCode) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
    case 0x07:
    case 0x08:
    case 0x09:
    case 0x0A: return true;
    default: return false;
    }
}

// Bytes a fixed column takes in the fixed area: its type's size, or for types without one
// (Text flagged fixed, as some Access tables have) its declared length; Boolean none.
std::size_t storedFixedSize(const Column& c) {
    if (c.typeCode == 0x01) return 0;
    const int size = fixedSize(c.typeCode);
    return size > 0 ? static_cast<std::size_t>(size) : c.length;
}

std::size_t fixedAreaSize(const TableDefinition& table) {
    // The farthest end, not the sum, because offsets can leave gaps: 4 bytes at offset 0 and 2 at
    // offset 8 give 10.
    std::size_t size = 0;
    for (const Column& c : table.columns)
        if (c.isFixed()) size = std::max<std::size_t>(size, c.fixedOffset + storedFixedSize(c));
    return size;
}

}  // namespace

// A row that does not hold together gives a partial result rather than an error: fields that
// cannot be read stay absent, and a row too short for its mask returns with everything absent.
RawFields RawFields::split(const TableDefinition& table, ByteView row) {
    RawFields f;
    f.present.assign(table.columns.size(), false);
    f.bytes.assign(table.columns.size(), {});
    auto count = row.u16(0);
    if (!count) return f;
    const std::size_t maskSize = (std::size_t{*count} + 7) / 8;
    if (row.size() < 2 + maskSize) return f;
    const std::size_t maskAt = row.size() - maskSize;
    f.nullMask.assign(row.data() + maskAt, row.data() + row.size());
    std::uint16_t varCount = 0;
    std::size_t varTableEnd = maskAt;  // start of the entry holding n
    if (table.varColumnCount > 0 && maskAt >= 2) {
        varCount = row.u16(maskAt - 2).value_or(0);
        varTableEnd = maskAt - 2;
    }
    // Entry k of the reversed table sits just below the count; the next one (or eod for
    // the last) two bytes further down.
    auto varField = [&](std::uint16_t k) -> std::optional<Bytes> {
        // The second test keeps the unsigned subtractions below from wrapping. With varTableEnd
        // 28, entry 0 starts at the value stored at 26 and ends at the one at 24; with two
        // entries, entry 1 uses 24 and 22, the latter being eod.
        if (k >= varCount || varTableEnd < 2u * (k + 2)) return std::nullopt;
        auto start = row.u16(varTableEnd - 2 * (k + 1));
        auto end = row.u16(varTableEnd - 2 * (k + 2));
        if (!start || !end || *end < *start || *end > row.size()) return std::nullopt;
        return Bytes(row.data() + *start, row.data() + *end);
    };
    std::vector<bool> varIndexUsed(varCount, false);
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
        const Column& c = table.columns[i];
        // Marked before the checks that follow, so a null column, or one newer than the row, still
        // claims its index and is not mistaken for a deleted one.
        if (!c.isFixed() && c.varIndex < varCount) varIndexUsed[c.varIndex] = true;
        if (c.number >= *count) continue;
        const bool bit = (row.data()[maskAt + c.number / 8] >> (c.number % 8)) & 1;
        f.present[i] = bit;
        if (c.typeCode == 0x01 || !bit) continue;
        std::optional<Bytes> field;
        if (c.isFixed()) {
            if (auto view = row.sub(2 + c.fixedOffset, storedFixedSize(c)))
                field = Bytes(view->data(), view->data() + view->size());
        } else {
            field = varField(c.varIndex);
        }
        f.present[i] = field.has_value();
        if (field) f.bytes[i] = std::move(*field);
    }
    // Indexes no column claims hold data of deleted columns; the index is kept with the bytes so
    // that encode() can put them back in the same place.
    for (std::uint16_t k = 0; k < varCount; ++k)
        if (!varIndexUsed[k])
            if (auto field = varField(k)) f.otherVarData.emplace_back(k, std::move(*field));
    // The fixed area ends where the variable data starts: the first var offset, or eod
    // (just below the count) when the row has no var entries; without var columns at the
    // null mask.
    std::size_t fixedEnd = maskAt;
    if (table.varColumnCount > 0)
        fixedEnd = varTableEnd >= 2 ? row.u16(varTableEnd - 2).value_or(2) : 2;
    // Any u16 may stand in the row; the clamp keeps the range below from running backwards or into
    // the mask. maskAt is at least 2, as the size check above ensures.
    fixedEnd = std::clamp<std::size_t>(fixedEnd, 2, maskAt);
    f.fixedArea.assign(row.data() + 2, row.data() + fixedEnd);
    return f;
}

void RowEncoder::refuse(const Column& column, const std::string& reason) const {
    throw Error("column " + column.name + " of " + table_.name + ": " + reason);
}

Bytes RowEncoder::encodeField(const Column& column, const Value& value) const {
    Bytes out;
    const std::uint8_t type = column.typeCode;
    // The range is checked before the result is cast to unsigned, so the low bytes lose nothing:
    // -2 in two bytes is 0xFFFE. A Boolean counts as 1 or 0.
    auto integer = [&](std::int64_t low, std::int64_t high) -> std::int64_t {
        if (value.isBool()) return value.asBool() ? 1 : 0;
        if (!value.isInt()) refuse(column, "a whole number is required");
        if (value.asInt() < low || value.asInt() > high)
            refuse(column, "number " + std::to_string(value.asInt()) + " out of range");
        return value.asInt();
    };
    auto real = [&]() -> double {
        if (value.isDouble()) return value.asDouble();
        if (value.isInt()) return static_cast<double>(value.asInt());
        refuse(column, "a number is required");
    };
    switch (type) {
    case 0x02: appendLe(out, static_cast<std::uint64_t>(integer(0, 255)), 1); break;
    case 0x03: appendLe(out, static_cast<std::uint64_t>(integer(-32768, 32767)), 2); break;
    case 0x04: appendLe(out, static_cast<std::uint64_t>(integer(INT32_MIN, INT32_MAX)), 4); break;
    case 0x05: appendLe(out, static_cast<std::uint64_t>(integer(INT64_MIN, INT64_MAX)), 8); break;
    case 0x06: {
        float f = static_cast<float>(real());
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        appendLe(out, bits, 4);
        break;
    }
    case 0x07:
    case 0x08: {
        double d = real();
        std::uint64_t bits;
        std::memcpy(&bits, &d, 8);
        appendLe(out, bits, 8);
        break;
    }
    case 0x09:
        if (!value.isBytes()) refuse(column, "binary data is required");
        if (value.asBytes().size() > column.length)
            refuse(column, "binary value too long (" + std::to_string(value.asBytes().size()) +
                               " bytes, at most " + std::to_string(column.length) + ")");
        out = value.asBytes();
        break;
    case 0x0A: {
        if (!value.isText()) refuse(column, "text is required");
        const std::string units = encodeUtf16le(value.asText());
        const std::size_t chars = units.size() / 2;
        // The limit is in bytes of UTF-16 and applies before compression: length 20 admits 10 code
        // units, even when they would be stored in 12 bytes.
        if (units.size() > column.length)
            refuse(column, "text too long (" + std::to_string(chars) + " characters, at most " +
                               std::to_string(column.length / 2) + ")");
        // The two marker bytes must pay for themselves: 3 characters take 5 bytes instead of 6,
        // while 2 would take 4 either way.
        bool compressible = column.isCompressible() && chars > 2;
        // One code unit outside 0x0001 to 0x00FF leaves the whole text uncompressed. "abc"
        // qualifies and becomes FF FE 61 62 63.
        for (std::size_t i = 0; compressible && i < chars; ++i)
            compressible = units[2 * i + 1] == 0 && units[2 * i] != 0;
        if (compressible) {
            out.reserve(2 + chars);
            out.push_back(0xFF);
            out.push_back(0xFE);
            for (std::size_t i = 0; i < chars; ++i)
                out.push_back(static_cast<std::uint8_t>(units[2 * i]));
        } else {
            out.assign(units.begin(), units.end());
        }
        break;
    }
    default: refuse(column, "values of type " + typeName(type) + " cannot be written");
    }
    return out;
}

Bytes RowEncoder::encode(const std::vector<Value>& values, const std::vector<Value>* previousValues,
                         const RawFields* previous) const {
    const std::size_t columnCount = table_.columns.size();
    if (values.size() != columnCount)
        throw Error("table " + table_.name + ": " + std::to_string(values.size()) +
                    " values given for " + std::to_string(columnCount) + " columns");

    // Per column: present?, stored bytes.
    std::vector<bool> present(columnCount, false);
    std::vector<Bytes> stored(columnCount);
    for (std::size_t i = 0; i < columnCount; ++i) {
        const Column& c = table_.columns[i];
        const Value& v = values[i];
        if (!isWritable(c.typeCode)) {
            // Such a value cannot be built anew, so it is kept by copying its old bytes, which
            // needs both the old values to compare and the old row. A change to null passes, since
            // null needs no bytes.
            const bool unchanged = previousValues && (*previousValues)[i] == v;
            if (unchanged && previous) {
                present[i] = previous->present[i];
                stored[i] = previous->bytes[i];
            } else if (!v.isNull()) {
                refuse(c, "values of type " + typeName(c.typeCode) + " cannot be written");
            }
            continue;
        }
        if (c.typeCode == 0x01) {  // the null-mask bit is the value
            present[i] = !v.isNull() && (v.isBool() ? v.asBool() : (v.isInt() && v.asInt() != 0));
            continue;
        }
        if (v.isNull()) continue;
        stored[i] = encodeField(c, v);
        present[i] = true;
    }

    // The same number goes into the row's column count and sizes the mask, because readers find
    // the mask from that count: 10 columns give 2 bytes.
    const std::size_t maxColumns = std::max<std::size_t>(table_.maxColumns, columnCount);
    const std::size_t maskSize = (maxColumns + 7) / 8;
    const std::size_t fixedSize_ = fixedAreaSize(table_);
    Bytes row(2 + fixedSize_, 0);
    putLe16(row.data(), static_cast<std::uint16_t>(maxColumns));
    if (previous)  // deleted fixed columns keep their bytes
        std::copy_n(previous->fixedArea.begin(), std::min(fixedSize_, previous->fixedArea.size()),
                    row.begin() + 2);
    // Runs after the old area is copied in, so live columns overwrite it while bytes in the gaps
    // remain.
    for (std::size_t i = 0; i < columnCount; ++i) {
        const Column& c = table_.columns[i];
        if (!c.isFixed() || !present[i] || c.typeCode == 0x01) continue;
        const std::size_t size = std::min<std::size_t>(stored[i].size(), storedFixedSize(c));
        std::copy_n(stored[i].begin(), size,
                    row.begin() + 2 + static_cast<std::ptrdiff_t>(c.fixedOffset));
    }

    if (table_.varColumnCount > 0) {
        // Column at each var index (deleted var columns have none: zero length).
        std::vector<int> atVarIndex(table_.varColumnCount, -1);
        for (std::size_t i = 0; i < columnCount; ++i) {
            const Column& c = table_.columns[i];
            if (!c.isFixed() && c.varIndex < atVarIndex.size())
                atVarIndex[c.varIndex] = static_cast<int>(i);
        }
        std::vector<std::uint16_t> starts;
        for (std::size_t k = 0; k < atVarIndex.size(); ++k) {
            const int i = atVarIndex[k];
            // Noted before any data is added: an index without data shares its start with the next
            // one, or with eod, and so has length zero.
            starts.push_back(static_cast<std::uint16_t>(row.size()));
            if (i >= 0 && present[i]) row.insert(row.end(), stored[i].begin(), stored[i].end());
            if (i < 0 && previous)  // a deleted column's data stays
                for (const auto& [index, bytes] : previous->otherVarData)
                    if (index == k) row.insert(row.end(), bytes.begin(), bytes.end());
        }
        const std::uint16_t eod = static_cast<std::uint16_t>(row.size());
        const std::size_t tableAt = row.size();
        // Two extra entries: eod in front and the count at the end. With tableAt 22 and two
        // starts, eod goes to 22, starts[1] to 24, starts[0] to 26 and the count to 28, so the
        // mask begins at 30.
        row.resize(tableAt + 2 * (starts.size() + 2));
        putLe16(row.data() + tableAt, eod);
        for (std::size_t k = 0; k < starts.size(); ++k)
            putLe16(row.data() + tableAt + 2 * (starts.size() - k), starts[k]);
        putLe16(row.data() + row.size() - 2, static_cast<std::uint16_t>(starts.size()));
    }

    const std::size_t maskAt = row.size();
    row.resize(maskAt + maskSize, 0);
    if (previous) {  // bits of deleted columns as they were
        // Only numbers that no current column uses take their bit from the old mask; a live
        // column's old bit would bring back a field that is now null.
        std::vector<bool> current(maxColumns, false);
        for (const Column& c : table_.columns)
            if (c.number < maxColumns) current[c.number] = true;
        for (std::size_t n = 0; n < maxColumns && n / 8 < previous->nullMask.size(); ++n)
            if (!current[n] && ((previous->nullMask[n / 8] >> (n % 8)) & 1))
                row[maskAt + n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
    }
    for (std::size_t i = 0; i < columnCount; ++i)
        if (present[i]) {
            const std::uint16_t n = table_.columns[i].number;
            if (n / 8 < maskSize) row[maskAt + n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
        }
    // The length is final only here, with offset table and mask included.
    if (row.size() > kMaxRowSize)
        throw Error("table " + table_.name + ": row too long (" + std::to_string(row.size()) +
                    " bytes, at most " + std::to_string(kMaxRowSize) + ")");
    return row;
}

}  // namespace jet
