/*
 * Turns the values of a row into a byte string whose plain unsigned byte order is the order of the
 * index, and answers what an index demands of its rows. rowIndexKey() takes the index columns in
 * order and hands each value to a KeyBuilder, which appends one piece per column. Whatever cannot
 * be put into a key raises an Error that names the column. unwritableIndexReason() finds
 * unsupported types and sort orders beforehand, from the table definition alone.
 */
#include "platform/jet/IndexKey.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/jet/ColumnType.h"
#include "platform/jet/Error.h"
#include "platform/jet/SortKey.h"
#include "platform/jet/Text.h"

namespace jet {
namespace {

// The marker comes first in a column's piece and so decides where nulls go: 00 sorts before 7F,
// nulls first when ascending, and FF sorts after 80, nulls last when descending. Each descending
// marker is the complement of its ascending one.
constexpr char kAscendingValue = 0x7F;
constexpr char kDescendingValue = static_cast<char>(0x80);
constexpr char kAscendingNull = 0x00;
constexpr char kDescendingNull = static_cast<char>(0xFF);
constexpr std::size_t kBinarySegment = 8;
// Larger than any final segment length (1 to 8), so in an ascending key a longer value sorts after
// a shorter one that equals its start.
constexpr char kMoreSegments = 0x09;

// Must agree with the cases of KeyBuilder::valueBytes() and addText(). A type listed here without
// a writer there would pass unwritableIndexReason() and then fail on the first row with a value.
bool hasKeyWriter(std::uint8_t typeCode) {
    switch (static_cast<ColumnType>(typeCode)) {
    case ColumnType::Byte:
    case ColumnType::Integer:
    case ColumnType::Long:
    case ColumnType::Currency:
    case ColumnType::Single:
    case ColumnType::Double:
    case ColumnType::DateTime:
    case ColumnType::Binary:
    case ColumnType::Text:
    case ColumnType::Memo: return true;
    default: return false;
    }
}

bool isTextType(std::uint8_t typeCode) {
    return typeCode == static_cast<std::uint8_t>(ColumnType::Text) ||
           typeCode == static_cast<std::uint8_t>(ColumnType::Memo);
}

// Complementing every byte reverses the order of byte strings of equal length, which is how
// descending columns are made.
void invert(std::string& bytes) {
    for (char& b : bytes) b = static_cast<char>(~b);
}

// Fills the string from its last byte back, so 0x1234 at width 2 gives 12 34. Bytes above the
// width are dropped; the value has to fit.
std::string bigEndian(std::uint64_t value, int width) {
    std::string bytes(static_cast<std::size_t>(width), '\0');
    for (int i = width - 1; i >= 0; --i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return bytes;
}

// Integers: sign bit flipped so that negative numbers sort before positive ones.
std::string integerBytes(std::int64_t value, int width) {
    // At width 2, -1 is FF FF and becomes 7F FF, 0 becomes 80 00 and 1 becomes 80 01, so byte
    // order follows numeric order.
    std::string bytes = bigEndian(static_cast<std::uint64_t>(value), width);
    bytes[0] = static_cast<char>(bytes[0] ^ 0x80);
    return bytes;
}

// Floating point: positive numbers get the sign bit flipped, negative ones every bit
// inverted, so that the unsigned byte order is the numeric order.
std::string floatingBytes(double value, int width) {
    std::string bytes = width == 4
                            ? bigEndian(std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4)
                            : bigEndian(std::bit_cast<std::uint64_t>(value), 8);
    // As doubles, -2.0 starts C0 00 and becomes 3F FF, -1.0 starts BF F0 and becomes 40 0F, and
    // 1.0 starts 3F F0 and becomes BF F0. Inverting all bits of negatives is needed because their
    // magnitude grows as the value falls.
    if (static_cast<std::uint8_t>(bytes[0]) & 0x80)
        invert(bytes);
    else
        bytes[0] = static_cast<char>(bytes[0] ^ 0x80);
    return bytes;
}

// Ascending, a 10-byte value gives its first 8 bytes, 09, the other 2 bytes, six zeros and 02, 18
// bytes in all. The length byte keeps 01 and 01 00 apart, which look the same once padded. An
// empty value gives no bytes, leaving just the marker that add() writes.
std::string binaryBytes(const Bytes& value, bool ascending) {
    std::string out;
    std::size_t pos = 0;
    // Strictly greater, so a value of exactly 8 bytes becomes one final segment with length 08 and
    // is not followed by an empty one.
    while (value.size() - pos > kBinarySegment) {
        std::string segment(reinterpret_cast<const char*>(value.data() + pos), kBinarySegment);
        if (!ascending) invert(segment);
        out += segment;
        // Added after the inversion, so this byte is 09 in descending keys too, whereas the final
        // length byte below is inverted with its segment.
        out.push_back(kMoreSegments);
        pos += kBinarySegment;
    }
    if (pos < value.size()) {
        const std::size_t rest = value.size() - pos;
        std::string segment(reinterpret_cast<const char*>(value.data() + pos), rest);
        segment.resize(kBinarySegment, '\0');
        segment.push_back(static_cast<char>(rest));
        if (!ascending) invert(segment);
        out += segment;
    }
    return out;
}

std::string codePointName(char32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// Collects the key of one row for one index. add() must be called once per index column in index
// order, and take() last, as it moves the key out. The table, index and path are held by reference
// and must outlive the builder.
class KeyBuilder {
public:
    KeyBuilder(const TableDefinition& table, const RealIndex& index, const std::string& path)
        : table_(table), index_(index), path_(path) {}

    void add(const Column& column, bool ascending, const Value& value) {
        if (value.isNull()) {
            key_.push_back(ascending ? kAscendingNull : kDescendingNull);
            return;
        }
        // Text goes its own way: the direction is passed to encodeTextKey() and the result is
        // appended as it is, with no marker or inversion added here.
        if (isTextType(column.typeCode)) {
            addText(column, ascending, value);
            return;
        }
        std::string bytes = valueBytes(column, ascending, value);
        // binaryBytes() has already applied the direction, and a second inversion would undo it.
        // For the other types it happens here: a descending Long of 1 is 80 00 00 01 before and 7F
        // FF FF FE after, behind the marker 80.
        if (!ascending && column.typeCode != static_cast<std::uint8_t>(ColumnType::Binary))
            invert(bytes);
        key_.push_back(ascending ? kAscendingValue : kDescendingValue);
        key_ += bytes;
    }

    std::string take() { return std::move(key_); }

private:
    // Being noreturn, it lets valueBytes() and floatValue() end in a call to it without returning
    // a value.
    [[noreturn]] void fail(const Column& column, const std::string& reason) const {
        throw Error(path_, "cannot index the row of table " + table_.name + ": column " +
                               column.name + " " + reason + " (index " + indexName(table_, index_) +
                               ")");
    }

    void addText(const Column& column, bool ascending, const Value& value) {
        if (!value.isText()) fail(column, "holds a value that is not text");
        const std::string& text = value.asText();
        auto key = encodeTextKey(std::string_view(text),
                                 ascending ? KeyOrder::Ascending : KeyOrder::Descending);
        if (!key) {
            const auto bad = findUnencodableCharacter(text);
            std::string shown;
            // The character itself is shown only when it is known and is not U+FFFD, the
            // replacement character, which would tell the reader nothing. The code point is named
            // either way.
            if (bad && bad->codePoint != 0xFFFD) {
                appendUtf8(static_cast<std::uint32_t>(bad->codePoint), shown);
                shown = " \"" + shown + "\"";
            }
            fail(column, "contains the character " + codePointName(bad ? bad->codePoint : 0xFFFD) +
                             shown + ", which the text sort order of its index cannot hold");
        }
        key_ += *key;
    }

    std::string valueBytes(const Column& column, bool ascending, const Value& value) const {
        switch (static_cast<ColumnType>(column.typeCode)) {
        case ColumnType::Byte:
            // Byte is unsigned, so its plain value already sorts correctly and no sign bit is
            // flipped.
            return bigEndian(static_cast<std::uint64_t>(intValue(column, value)), 1);
        case ColumnType::Integer: return integerBytes(intValue(column, value), 2);
        case ColumnType::Long: return integerBytes(intValue(column, value), 4);
        case ColumnType::Currency: return integerBytes(intValue(column, value), 8);
        case ColumnType::Single: return floatingBytes(floatValue(column, value), 4);
        case ColumnType::Double:
        case ColumnType::DateTime: return floatingBytes(floatValue(column, value), 8);
        case ColumnType::Binary:
            if (!value.isBytes()) fail(column, "holds a value that is not binary");
            return binaryBytes(value.asBytes(), ascending);
        default:
            fail(column, "has type " + typeName(column.typeCode) +
                             ", whose index keys this program cannot write");
        }
    }

    std::int64_t intValue(const Column& column, const Value& value) const {
        if (!value.isInt()) fail(column, "holds a value that is not a whole number");
        return value.asInt();
    }
    double floatValue(const Column& column, const Value& value) const {
        if (value.isDouble()) return value.asDouble();
        // A whole number is accepted for a floating-point or date column and converted.
        if (value.isInt()) return static_cast<double>(value.asInt());
        fail(column, "holds a value that is not a number");
    }

    const TableDefinition& table_;
    const RealIndex& index_;
    const std::string& path_;
    std::string key_;
};

const Value& valueOf(const TableDefinition& table, const Column& column,
                     const std::vector<Value>& values, const std::string& path) {
    // The position comes from the column's address, so column must be a reference into
    // table.columns itself; a copy would give a meaningless index.
    const std::size_t position = static_cast<std::size_t>(&column - table.columns.data());
    if (position >= values.size())
        throw Error(path, "row of table " + table.name + " has no value for column " + column.name);
    return values[position];
}

const Column& indexedColumn(const TableDefinition& table, const IndexColumn& ic,
                            const std::string& path) {
    const Column* column = table.columnByNumber(ic.number);
    // Index columns refer to a column by its number, not by its place in the table, and that
    // number may match no column when the definition is damaged.
    if (!column)
        throw Error(path, "damaged table definition of " + table.name +
                              ": an index names column number " + std::to_string(ic.number) +
                              ", which does not exist");
    return *column;
}

}  // namespace

bool isUniqueIndex(const TableDefinition& table, const RealIndex& index) {
    if (index.flags & kIndexUnique) return true;
    // Flags belong to the real index, but being the primary key is a property of the logical
    // index, so each logical index that uses this real one has to be looked at.
    for (const LogicalIndex& logical : table.logicalIndexes)
        if (logical.realIndex == index.number && logical.isPrimaryKey()) return true;
    return false;
}

bool requiresValues(const TableDefinition& table, const RealIndex& index) {
    if (index.flags & kIndexRequired) return true;
    for (const LogicalIndex& logical : table.logicalIndexes)
        if (logical.realIndex == index.number && logical.isPrimaryKey()) return true;
    return false;
}

std::string indexName(const TableDefinition& table, const RealIndex& index) {
    std::string names;
    for (const LogicalIndex& logical : table.logicalIndexes) {
        // Several logical indexes can share one real index: names A and B give "A/B".
        if (logical.realIndex != index.number) continue;
        if (!names.empty()) names += "/";
        names += logical.name;
    }
    return names.empty() ? "#" + std::to_string(index.number) : names;
}

// Looks at every index of the table and returns the first obstacle. For each column the existence
// test comes first, as the type and sort order tests need the column.
std::optional<std::string> unwritableIndexReason(const TableDefinition& table) {
    for (const RealIndex& index : table.realIndexes) {
        for (const IndexColumn& ic : index.columns) {
            const Column* column = table.columnByNumber(ic.number);
            if (!column)
                return "index " + indexName(table, index) + " names column number " +
                       std::to_string(ic.number) + ", which does not exist";
            if (!hasKeyWriter(column->typeCode))
                return "index " + indexName(table, index) + " is over column " + column->name +
                       " of type " + typeName(column->typeCode) +
                       ", whose index keys this program cannot write";
            if (isTextType(column->typeCode) && (column->sortOrder != kGeneralSortOrder ||
                                                 column->sortVersion != kGeneralSortVersion)) {
                char order[32];
                std::snprintf(order, sizeof order, "0x%04X version %u", column->sortOrder,
                              static_cast<unsigned>(column->sortVersion));
                return "index " + indexName(table, index) + " sorts column " + column->name +
                       " by sort order " + order +
                       "; only the General sort order (0x0409 version 0) is supported";
            }
        }
    }
    return std::nullopt;
}

bool allIndexedColumnsNull(const TableDefinition& table, const RealIndex& index,
                           const std::vector<Value>& values) {
    for (const IndexColumn& ic : index.columns) {
        const Column* column = table.columnByNumber(ic.number);
        // An unknown column counts as not null, so the row is not left out of the index and
        // rowIndexKey() goes on to report the damaged definition.
        if (!column) return false;
        const std::size_t position = static_cast<std::size_t>(column - table.columns.data());
        // A value missing from a short row counts as null here, while valueOf() raises an error
        // for it.
        if (position < values.size() && !values[position].isNull()) return false;
    }
    return true;
}

std::optional<std::string> rowIndexKey(const TableDefinition& table, const RealIndex& index,
                                       const std::vector<Value>& values, const std::string& path) {
    // Comes before the checks below: a row that gets no entry is not tested for required values.
    if (ignoresNulls(index) && allIndexedColumnsNull(table, index, values)) return std::nullopt;
    const bool required = requiresValues(table, index);
    KeyBuilder builder(table, index, path);
    for (const IndexColumn& ic : index.columns) {
        const Column& column = indexedColumn(table, ic, path);
        const Value& value = valueOf(table, column, values, path);
        // For an index that requires values a single null column is enough to refuse the row, even
        // when the others are filled.
        if (required && value.isNull())
            throw Error(path, "column " + column.name + " of table " + table.name +
                                  " must have a value: it is part of the index " +
                                  indexName(table, index) + ", which does not allow nulls");
        builder.add(column, ic.ascending, value);
    }
    return builder.take();
}

}  // namespace jet
