/*
 * Turns a table's chain of definition pages into a TableDefinition and looks up columns in it.
 * readChain joins the pages into one buffer, read checks that buffer's length and section counts,
 * and a Cursor then walks the sections in file order while the parse functions decode fixed-size
 * descriptors. Names are stored after the descriptors they belong to, so read attaches them in a
 * second pass. Damage is reported through PageFile::fail.
 */
#include "platform/jet/TableDefinition.h"

#include <algorithm>
#include <set>

#include "platform/jet/ByteView.h"
#include "platform/jet/Error.h"
#include "platform/jet/Text.h"

namespace jet {

namespace {

constexpr std::uint8_t kTdefPageType = 0x02;
constexpr std::size_t kContinuationHeader = 8;  // bytes 0..7 of a continuation page
constexpr std::size_t kFirstSection = tdef::kIndexCounters;
constexpr std::size_t kIndexCountersSize = tdef::kIndexCountersSize;
constexpr std::size_t kColumnDescriptorSize = 25;
constexpr std::size_t kRealIndexDescriptorSize = 52;
constexpr std::size_t kLogicalIndexDescriptorSize = 28;
constexpr std::size_t kMaxIndexColumns = 10;

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Reads four bytes at p, which callers must have bounds-checked. The bytes 05 12 00 00 give row 5
// on page 0x12 (18).
UsageMapRef mapRef(const std::uint8_t* p) { return UsageMapRef{le24(p + 1), p[0]}; }

// Reads the TDEF page chain into one buffer: the first page whole, then bytes 8.. of each
// continuation page. The walk stops at a repeated page, so a looping chain is an error.
std::vector<std::uint8_t> readChain(const PageFile& file, std::uint32_t firstPage,
                                    std::vector<std::uint32_t>& pages) {
    const std::uint32_t pageCount = file.pageCount();
    // The loop below takes 0 as the end of the chain, so without this check a first page of 0
    // would return an empty buffer, from which read would then take a length.
    if (firstPage == 0) file.fail("damaged table definition: page 0 is the database header");
    std::vector<std::uint8_t> buffer;
    std::set<std::uint32_t> seen;
    Page page{};
    std::uint32_t current = firstPage;
    while (current != 0) {
        if (current >= pageCount)
            file.fail("damaged table definition: page " + std::to_string(current) +
                      " lies beyond the end of the file");
        if (!seen.insert(current).second)
            file.fail("damaged table definition: the page chain starting at page " +
                      std::to_string(firstPage) + " loops");
        file.read(current, page);
        if (page[0] != kTdefPageType)
            file.fail("damaged table definition: page " + std::to_string(current) +
                      " is not a table definition page");
        // An empty buffer marks the first page, kept whole so that the tdef offsets apply to the
        // buffer directly. With 4096-byte pages, two pages give 4096 + 4088 = 8184 bytes, and a
        // descriptor may run across the join.
        const std::size_t from = buffer.empty() ? 0 : kContinuationHeader;
        buffer.insert(buffer.end(), page.begin() + static_cast<std::ptrdiff_t>(from), page.end());
        pages.push_back(current);
        current = le32(page.data() + tdef::kNextPage);
    }
    return buffer;
}

// Sequential reader over the definition buffer that fails with a file-naming Error.
class Cursor {
public:
    Cursor(const PageFile& file, ByteView bytes, std::uint32_t tdefPage)
        : file_(file), bytes_(bytes), tdefPage_(tdefPage) {}

    std::size_t position() const { return pos_; }
    // Returns the next count bytes and moves past them. The bounds check covers the whole block,
    // so the parse functions can index inside a descriptor without checks of their own.
    const std::uint8_t* take(std::size_t count, const char* what) {
        if (!bytes_.has(pos_, count))
            file_.fail("damaged table definition at page " + std::to_string(tdefPage_) + ": " +
                       what + " runs past its end");
        const std::uint8_t* p = bytes_.data() + pos_;
        pos_ += count;
        return p;
    }
    std::uint16_t u16(const char* what) { return le16(take(2, what)); }
    // The length prefix counts bytes, not characters: a four-letter name has length 8 and takes 10
    // bytes in all.
    std::string name(const char* what) {
        const std::uint16_t length = u16(what);
        const std::uint8_t* p = take(length, what);
        return decodeUtf16le(p, length);
    }

private:
    const PageFile& file_;
    ByteView bytes_;
    std::uint32_t tdefPage_;
    std::size_t pos_ = 0;
};

// Needs 25 readable bytes at d. Bytes 11 and 12 hold precision and scale for Numeric but the sort
// order for Text and Memo, so the type code decides which fields are filled; the others keep their
// zero defaults.
Column parseColumn(const std::uint8_t* d, std::uint32_t offset) {
    Column c;
    c.typeCode = d[0];
    c.number = le16(d + 5);
    c.varIndex = le16(d + 7);
    if (c.typeCode == static_cast<std::uint8_t>(ColumnType::Numeric)) {
        c.precision = d[11];
        c.scale = d[12];
    } else if (c.typeCode == static_cast<std::uint8_t>(ColumnType::Text) ||
               c.typeCode == static_cast<std::uint8_t>(ColumnType::Memo)) {
        c.sortOrder = le16(d + 11);
        c.sortVersion = d[14];
    }
    c.flags = d[15];
    c.extraFlags = d[16];
    c.fixedOffset = le16(d + 21);
    c.length = le16(d + 23);
    c.descriptorOffset = offset;
    return c;
}

// Needs 52 readable bytes at d. The ten column slots take 3 bytes each from byte 4, so slot 2
// starts at byte 10 and the last slot ends at byte 33, just before the map reference.
RealIndex parseRealIndex(const std::uint8_t* d, std::uint32_t number, std::uint32_t offset) {
    RealIndex index;
    index.number = number;
    for (std::size_t k = 0; k < kMaxIndexColumns; ++k) {
        const std::uint16_t column = le16(d + 4 + 3 * k);
        // 0xFFFF marks an unused slot. It is skipped rather than ending the loop, so a later slot
        // still counts.
        if (column == 0xFFFF) continue;
        index.columns.push_back(IndexColumn{column, d[4 + 3 * k + 2] == 0x01});
    }
    index.pagesMap = mapRef(d + 34);
    index.rootPage = le32(d + 38);
    index.flags = d[46];
    index.descriptorOffset = offset;
    return index;
}

LogicalIndex parseLogicalIndex(const std::uint8_t* d) {
    LogicalIndex index;
    index.number = le32(d + 4);
    index.realIndex = le32(d + 8);
    index.relatedTableType = d[12];
    index.relatedIndex = static_cast<std::int32_t>(le32(d + 13));
    index.relatedTablePage = le32(d + 17);
    index.cascadeUpdates = d[21];
    index.cascadeDeletes = d[22];
    index.indexType = d[23];
    return index;
}

}  // namespace

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i])) return false;
    return true;
}

const Column* TableDefinition::column(const std::string& wanted) const {
    const int i = columnIndex(wanted);
    return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

int TableDefinition::columnIndex(const std::string& wanted) const {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (sameName(columns[i].name, wanted)) return static_cast<int>(i);
    return -1;
}

// Numbers are not positions: when 0, 1 and 3 are in use, number 3 sits at position 2, so this
// searches instead of indexing.
const Column* TableDefinition::columnByNumber(std::uint16_t number) const {
    for (const Column& c : columns)
        if (c.number == number) return &c;
    return nullptr;
}

TableDefinition TableDefinition::read(const PageFile& file, std::uint32_t firstPage) {
    TableDefinition t;
    std::vector<std::uint8_t> buffer = readChain(file, firstPage, t.tdefPages);
    const std::uint8_t* h = buffer.data();
    // readChain either fails or returns at least one whole page, so the length field can be read
    // before any size check.
    const std::uint32_t length = le32(h + tdef::kLength);
    if (length < kFirstSection || length > buffer.size())
        file.fail("damaged table definition at page " + std::to_string(firstPage) +
                  ": its length " + std::to_string(length) + " does not fit its pages");
    // Drops the unused tail of the last page, so that the Cursor stops at the definition's length
    // and not at the page end.
    buffer.resize(length);
    h = buffer.data();

    t.rowCount = le32(h + tdef::kRowCount);
    t.autoNumber = le32(h + tdef::kAutoNumber);
    t.tableType = h[tdef::kTableType];
    t.maxColumns = le16(h + tdef::kMaxColumns);
    t.varColumnCount = le16(h + tdef::kVarColumnCount);
    const std::uint16_t columnCount = le16(h + tdef::kColumnCount);
    const std::uint32_t logicalCount = le32(h + tdef::kLogicalIndexCount);
    const std::uint32_t realCount = le32(h + tdef::kRealIndexCount);
    t.ownedPages = mapRef(h + tdef::kOwnedPagesMap);
    t.freePages = mapRef(h + tdef::kFreePagesMap);
    // Every section must fit in the definition; checking the counts against its length
    // first keeps hostile counts from driving huge allocations.
    const std::uint64_t minimum =
        kFirstSection + std::uint64_t{realCount} * (kIndexCountersSize + kRealIndexDescriptorSize) +
        std::uint64_t{columnCount} * (kColumnDescriptorSize + 2) +
        std::uint64_t{logicalCount} * (kLogicalIndexDescriptorSize + 2);
    // The minimum counts a name as its 2-byte length prefix alone, so it is a lower bound. With 3
    // columns, 1 real and 1 logical index it is 63 + 64 + 81 + 30 = 238. The sums are 64-bit
    // because a large 32-bit count could otherwise wrap and pass.
    if (minimum > length)
        file.fail("damaged table definition at page " + std::to_string(firstPage) +
                  ": its counts of columns and indexes do not fit its length");

    Cursor cursor(file, ByteView(buffer.data(), buffer.size()), firstPage);
    cursor.take(kFirstSection, "the header");
    std::vector<std::uint32_t> uniqueCounts;
    std::vector<std::uint32_t> countOffsets;
    // Counter blocks come before the columns, index descriptors after the column names, so counts
    // and offsets wait in these vectors, matched by position i.
    for (std::uint32_t i = 0; i < realCount; ++i) {
        countOffsets.push_back(static_cast<std::uint32_t>(cursor.position()));
        uniqueCounts.push_back(
            le32(cursor.take(kIndexCountersSize, "the index counters") + tdef::kUniqueEntryCount));
    }
    for (std::uint16_t i = 0; i < columnCount; ++i) {
        const auto offset = static_cast<std::uint32_t>(cursor.position());
        t.columns.push_back(parseColumn(cursor.take(kColumnDescriptorSize, "a column"), offset));
    }
    // Names are stored in descriptor order, so this must run before the columns are sorted by
    // number.
    for (Column& c : t.columns) c.name = cursor.name("a column name");
    for (std::uint32_t i = 0; i < realCount; ++i) {
        const auto offset = static_cast<std::uint32_t>(cursor.position());
        RealIndex index =
            parseRealIndex(cursor.take(kRealIndexDescriptorSize, "an index"), i, offset);
        index.uniqueEntryCount = uniqueCounts[i];
        index.countsOffset = countOffsets[i];
        t.realIndexes.push_back(std::move(index));
    }
    for (std::uint32_t i = 0; i < logicalCount; ++i)
        t.logicalIndexes.push_back(
            parseLogicalIndex(cursor.take(kLogicalIndexDescriptorSize, "an index")));
    for (LogicalIndex& index : t.logicalIndexes) index.name = cursor.name("an index name");
    // Long-value column maps up to the FF FF terminator (or the definition's end).
    while (cursor.position() + 2 <= length) {
        const std::uint16_t column = cursor.u16("the long-value map list");
        if (column == 0xFFFF) break;
        const std::uint8_t* refs = cursor.take(8, "the long-value map list");
        t.longValueMaps.push_back(LongValueMaps{column, mapRef(refs), mapRef(refs + 4)});
    }

    // descriptorOffset travels with its column, so after the sort it still points at the right
    // descriptor in rawDefinition. Columns with equal numbers keep their file order.
    std::stable_sort(t.columns.begin(), t.columns.end(),
                     [](const Column& a, const Column& b) { return a.number < b.number; });
    // The cursor reads from this buffer, so the move has to follow its last use.
    t.rawDefinition = std::move(buffer);
    return t;
}

}  // namespace jet
