#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/ColumnType.h"
#include "platform/jet/PageFile.h"

namespace jet {

// A reference to a usage-map row: (u8 row, u24 page) packed in 4 bytes, row first.
struct UsageMapRef {
    std::uint32_t page = 0;
    std::uint8_t row = 0;
    bool valid() const { return page != 0; }
};

// Column descriptor flags (byte 15 of a column descriptor).
enum ColumnFlag : std::uint8_t {
    kColumnFixed = 0x01,       // stored in the fixed area; else in the variable area
    kColumnNullable = 0x02,    // "can be null / updatable"
    kColumnAutoNumber = 0x04,  // AutoNumber Long
    kColumnReplication = 0x10,
    kColumnAutoGuid = 0x40,  // AutoNumber GUID
    kColumnHyperlink = 0x80,
};

struct Column {
    std::string name;                    // UTF-8
    std::uint8_t typeCode = 0;           // see ColumnType; unknown codes are kept and read raw
    std::uint16_t number = 0;            // column number: null-mask bit, counts deleted columns too
    std::uint16_t varIndex = 0;          // index in the row's var-offset table (variable columns)
    std::uint16_t fixedOffset = 0;       // offset in the fixed area (fixed columns)
    std::uint16_t length = 0;            // bytes (Text: 2 x characters; Memo/OLE: 0)
    std::uint8_t flags = 0;              // ColumnFlag bits
    std::uint8_t extraFlags = 0;         // 0x01 = Unicode compression allowed
    std::uint16_t sortOrder = 0;         // Text/Memo: LCID of the sort order (0x0409 General)
    std::uint8_t sortVersion = 0;        // Text/Memo
    std::uint8_t precision = 0;          // Numeric
    std::uint8_t scale = 0;              // Numeric
    std::uint32_t descriptorOffset = 0;  // offset of the 25-byte descriptor in rawDefinition

    ColumnType type() const { return static_cast<ColumnType>(typeCode); }
    bool isFixed() const { return flags & kColumnFixed; }
    bool isAutoNumber() const { return flags & (kColumnAutoNumber | kColumnAutoGuid); }
    bool isNullable() const { return flags & kColumnNullable; }
    bool isCompressible() const { return extraFlags & 0x01; }
    bool isLongValue() const { return typeCode == 0x0B || typeCode == 0x0C; }
};

// One column of a real index: column number and order.
struct IndexColumn {
    std::uint16_t number = 0;
    bool ascending = true;
};

// A real (physical) index: a B-tree of keys. Several logical indexes may share one.
enum IndexFlag : std::uint8_t {
    kIndexUnique = 0x01,
    kIndexIgnoreNulls = 0x02,
    kIndexRequired = 0x08,
};

struct RealIndex {
    std::uint32_t number = 0;          // position in the TDEF's real-index list
    std::vector<IndexColumn> columns;  // at most 10
    UsageMapRef pagesMap;              // usage map of the index's own pages
    std::uint32_t rootPage = 0;
    std::uint8_t flags = 0;              // IndexFlag bits (0x80 set by Access 2000+)
    std::uint32_t uniqueEntryCount = 0;  // from the per-index counters at offset 63
    std::uint32_t countsOffset = 0;      // offset of that 12-byte counter block in rawDefinition
    std::uint32_t descriptorOffset = 0;  // offset of the 52-byte descriptor in rawDefinition
};

// A logical index: a named view of a real index (primary key, plain, foreign key).
struct LogicalIndex {
    std::string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t relatedTableType = 0;
    std::int32_t relatedIndex = -1;  // -1 unless a foreign key
    std::uint32_t relatedTablePage = 0;
    std::uint8_t cascadeUpdates = 0;
    std::uint8_t cascadeDeletes = 0;
    std::uint8_t indexType = 0;  // 1 primary key, 2 foreign key, 0 plain
    bool isPrimaryKey() const { return indexType == 1; }
    bool isForeignKey() const { return indexType == 2; }
};

// The pair of usage maps of one long-value (Memo/OLE) column.
struct LongValueMaps {
    std::uint16_t columnNumber = 0;
    UsageMapRef ownedPages;
    UsageMapRef freePages;
};

// A table definition, decoded from its TDEF page chain.
//
// The logical definition buffer is the whole first TDEF page followed by bytes 8..4095 of
// each continuation page (page header byte 4..7 = next TDEF page, 0 = last). In it:
//   0   u8  0x02, 1 u8 0x01, 2 u16 free space (first page), 4 u32 next TDEF page
//   8   u32 definition length (up to and including the final FF FF)
//   12  u32 1625
//   16  u32 number of live rows
//   20  u32 AutoNumber: last value handed out
//   40  u8  table type ('N' user, 'S' system)
//   41  u16 max_cols (column numbers ever used)    43 u16 num_var_cols (incl. deleted)
//   45  u16 num_cols                               47 u32 logical index count
//   51  u32 real index count
//   55  4   owned-pages usage map ref              59 4 free-space usage map ref
//   63  real index counters (12 bytes each), column descriptors (25 bytes each), column
//       names (u16 byte length + UTF-16LE), real index descriptors (52 bytes each),
//       logical index descriptors (28 bytes each), logical index names, long-value column
//       map list (u16 column, 4-byte owned ref, 4-byte free ref) ended by FF FF.
namespace tdef {
inline constexpr std::size_t kNextPage = 4;
inline constexpr std::size_t kLength = 8;
inline constexpr std::size_t kRowCount = 16;
inline constexpr std::size_t kAutoNumber = 20;
inline constexpr std::size_t kTableType = 40;
inline constexpr std::size_t kMaxColumns = 41;
inline constexpr std::size_t kVarColumnCount = 43;
inline constexpr std::size_t kColumnCount = 45;
inline constexpr std::size_t kLogicalIndexCount = 47;
inline constexpr std::size_t kRealIndexCount = 51;
inline constexpr std::size_t kOwnedPagesMap = 55;
inline constexpr std::size_t kFreePagesMap = 59;
inline constexpr std::size_t kIndexCounters = 63;  // the first variable section
inline constexpr std::size_t kIndexCountersSize = 12;
// In one real index's counter block: the count of distinct keys.
inline constexpr std::size_t kUniqueEntryCount = 4;
}  // namespace tdef

struct TableDefinition {
    std::string name;                      // from the catalog; empty when parsed alone
    std::vector<std::uint32_t> tdefPages;  // first page first
    std::uint32_t rowCount = 0;
    std::uint32_t autoNumber = 0;
    std::uint8_t tableType = 0;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumnCount = 0;  // num_var_cols, deleted var columns included
    UsageMapRef ownedPages;
    UsageMapRef freePages;
    std::vector<Column> columns;  // sorted by column number
    std::vector<RealIndex> realIndexes;
    std::vector<LogicalIndex> logicalIndexes;
    std::vector<LongValueMaps> longValueMaps;
    std::vector<std::uint8_t> rawDefinition;  // the logical buffer, definition length bytes

    std::uint32_t firstPage() const { return tdefPages.empty() ? 0 : tdefPages.front(); }
    // Case-insensitive (ASCII) lookup; nullptr when absent.
    const Column* column(const std::string& name) const;
    // Position of the column in `columns`, or -1.
    int columnIndex(const std::string& name) const;
    const Column* columnByNumber(std::uint16_t number) const;

    // Reads and decodes the TDEF chain starting at firstPage. Throws Error naming the file
    // when a page is not a TDEF page, the chain loops or runs past the file, or a section
    // does not fit in the definition.
    static TableDefinition read(const PageFile& file, std::uint32_t firstPage);
};

// Case-insensitive comparison of names (ASCII letters fold; other characters compare as
// bytes), as Access matches table and column names.
bool sameName(const std::string& a, const std::string& b);

}  // namespace jet
