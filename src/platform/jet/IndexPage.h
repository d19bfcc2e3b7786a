#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/jet/PageFile.h"
#include "platform/jet/RowId.h"

namespace jet {

// One entry of an index page: the key bytes of its columns, the row it stands for and, on
// node pages, the child page below it. A node entry carries the key and row of the last
// entry in its child's subtree.
struct IndexEntry {
    std::string key;
    RowId row;
    std::uint32_t child = 0;  // node pages only
};

// Index order: key bytes compared unsigned (a shorter key that is a prefix of a longer one
// sorts first), then the row's page, then its slot.
int compareEntries(const IndexEntry& a, const IndexEntry& b);
inline bool entryLess(const IndexEntry& a, const IndexEntry& b) { return compareEntries(a, b) < 0; }

// An index page (type 0x03 node, 0x04 leaf), decoded.
//
//   0  u8  type           1 u8 0x01          2 u16 free space = 4096 - 0x1E0 - entry bytes
//   4  u32 owning TDEF page                  8 u32 0
//   12 u32 previous page on the same level  16 u32 next page on the same level (0 = none)
//   20 u32 node pages: tail child (the last child when a node has two or more children; it
//          has no entry of its own), leaves: 0
//   24 u16 shared prefix length P           26 u8 0
//   27 453 entry-end bitmap: bit k (LSB first) set <=> an entry ends at 0x1E0 + k
//   0x1E0  entries, contiguous; every entry after the first omits its first P bytes, which
//          equal the first P bytes of the first entry
//
// An entry on disk: key bytes, u24 big-endian data page, u8 row; node entries then u32
// big-endian child page. The shared prefix never reaches the row byte.
struct IndexPage {
    static constexpr std::uint8_t kNodeType = 0x03;
    static constexpr std::uint8_t kLeafType = 0x04;
    static constexpr std::size_t kBitmapOffset = 27;
    static constexpr std::size_t kBitmapSize = 453;
    static constexpr std::size_t kEntriesOffset = 0x1E0;
    static constexpr std::size_t kMaxEntryBytes = kPageSize - kEntriesOffset;  // 3616

    bool leaf = true;
    std::uint32_t owner = 0;
    std::uint32_t prev = 0;
    std::uint32_t next = 0;
    std::uint32_t tail = 0;
    std::vector<IndexEntry> entries;

    static bool isIndexPage(const Page& page) {
        return page[0] == kNodeType || page[0] == kLeafType;
    }

    // Decodes page `number`. Throws Error("<path>: index page N: <reason>") when it is not
    // an index page or its bitmap, prefix or entries do not fit together.
    static IndexPage decode(const Page& page, std::uint32_t number, const std::string& path);

    // Bytes the entries take on the page with the longest shared prefix.
    std::size_t storedSize() const;
    // The same for a run of entries of a leaf (or node) page.
    static std::size_t storedSize(std::span<const IndexEntry> entries, bool leaf);
    bool fits() const { return storedSize() <= kMaxEntryBytes; }

    // Writes the page; throws std::logic_error when the entries do not fit (callers split
    // pages before writing them).
    void encode(Page& out) const;

    // The longest start that every entry of the run shares (0 for fewer than two).
    static std::size_t sharedPrefixLength(std::span<const IndexEntry> entries);
    // The same for a run of `count` entries with shared prefix `prefix`, one of them
    // `member`, once `added` joins it: found without visiting the run again.
    static std::size_t sharedPrefixWith(std::size_t count, std::size_t prefix,
                                        const IndexEntry& member, const IndexEntry& added);
    // Bytes one entry takes on a leaf (or node) page before any prefix is shared.
    static std::size_t entryBytes(const IndexEntry& entry, bool leaf);
};

}  // namespace jet
