/*
 * Converts index pages between their on-disk bytes and lists of entries, sets the order of entries
 * and works out how much room they take. Entries lie packed one after another, and a bitmap marks
 * where each ends. The first is stored whole and later ones leave out the prefix all of them
 * share. decode() puts that prefix back, and encode() computes it afresh from the entries, so
 * callers can change the list without tending to the compression.
 */
#include "platform/jet/IndexPage.h"

#include <algorithm>
#include <stdexcept>

#include "platform/jet/ByteView.h"
#include "platform/jet/Coding.h"
#include "platform/jet/Error.h"

namespace jet {
namespace {

constexpr std::size_t kRowPointerSize = 4;  // u24 page + u8 row
constexpr std::size_t kChildSize = 4;

// What follows the key: 4 bytes in a leaf, 8 in a node. An entry with a 5-byte key takes 9 or 13
// bytes before compression.
std::size_t trailerSize(bool leaf) { return leaf ? kRowPointerSize : kRowPointerSize + kChildSize; }

// The bytes that prefix compression may share: key and the 3 page bytes, never the row.
std::size_t shareableSize(const IndexEntry& entry) { return entry.key.size() + 3; }

// Byte `at` (< shareableSize) of the shareable part.
std::uint8_t shareableByte(const IndexEntry& entry, std::size_t at) {
    if (at < entry.key.size()) return static_cast<std::uint8_t>(entry.key[at]);
    // The page number follows the key with its high byte first. With a 5-byte key and page
    // 0x012345, byte 5 is 01, byte 6 is 23 and byte 7 is 45.
    const unsigned shift = 8u * static_cast<unsigned>(2 - (at - entry.key.size()));
    return static_cast<std::uint8_t>((entry.row.page >> shift) & 0xFF);
}

// Length of the common start of two entries' shareable parts, at most `limit`.
std::size_t commonShareableLength(const IndexEntry& a, const IndexEntry& b, std::size_t limit) {
    const std::size_t n = std::min({limit, shareableSize(a), shareableSize(b)});
    const std::size_t inKeys = std::min({n, a.key.size(), b.key.size()});
    std::size_t common = static_cast<std::size_t>(
        std::mismatch(a.key.data(), a.key.data() + inKeys, b.key.data()).first - a.key.data());
    // A difference inside both keys settles it. Otherwise the loop below goes on byte by byte,
    // since with keys of unequal length a key byte of one entry may face a page byte of the other.
    if (common < inKeys) return common;
    while (common < n && shareableByte(a, common) == shareableByte(b, common)) ++common;
    return common;
}

// Writes the entry's on-disk bytes from byte `skip` on at `out`; returns how many.
std::size_t writeEntry(const IndexEntry& entry, bool leaf, std::size_t skip, std::uint8_t* out) {
    std::size_t written = 0;
    for (std::size_t at = skip; at < shareableSize(entry); ++at)
        out[written++] = shareableByte(entry, at);
    // The row byte is written whatever the skip, because the shared prefix ends before it.
    out[written++] = static_cast<std::uint8_t>(entry.row.row & 0xFF);
    if (!leaf) {
        // High byte first, unlike the little-endian fields of the page header.
        for (int shift = 24; shift >= 0; shift -= 8)
            out[written++] = static_cast<std::uint8_t>((entry.child >> shift) & 0xFF);
    }
    return written;
}

std::uint32_t be24(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
std::uint32_t be32(const std::uint8_t* p) { return (be24(p) << 8) | p[3]; }

}  // namespace

// Orders by key, then page, then row, so entries with equal keys still have a fixed order. The
// child link is left out.
int compareEntries(const IndexEntry& a, const IndexEntry& b) {
    const int byKey = a.key.compare(b.key);  // char_traits<char> compares as unsigned char
    if (byKey != 0) return byKey < 0 ? -1 : 1;
    if (a.row.page != b.row.page) return a.row.page < b.row.page ? -1 : 1;
    if (a.row.row != b.row.row) return a.row.row < b.row.row ? -1 : 1;
    return 0;
}

IndexPage IndexPage::decode(const Page& page, std::uint32_t number, const std::string& path) {
    auto fail = [&](const std::string& reason) -> Error {
        return Error(path, "index page " + std::to_string(number) + ": " + reason);
    };
    if (!isIndexPage(page)) throw fail("not an index page (type " + std::to_string(page[0]) + ")");
    IndexPage result;
    result.leaf = page[0] == kLeafType;
    result.owner = le32(&page[4]);
    result.prev = le32(&page[12]);
    result.next = le32(&page[16]);
    // A leaf reports 0 whatever its bytes hold there.
    result.tail = result.leaf ? 0 : le32(&page[20]);
    const std::size_t prefixLength = le16(&page[24]);
    const std::size_t trailer = trailerSize(result.leaf);

    std::string prefix;
    std::size_t start = 0;
    for (std::size_t bit = 0; bit < kBitmapSize * 8; ++bit) {
        if (!(page[kBitmapOffset + bit / 8] & (1u << (bit % 8)))) continue;
        // A bit marks the offset just past an entry, so a bit equal to kMaxEntryBytes is still
        // valid: the last entry then fills the area exactly.
        if (bit > kMaxEntryBytes) throw fail("entry bitmap points past the page end");
        // With bits 9 and 14 set, the first entry is bytes 0 to 8 and the second bytes 9 to 13. If
        // the prefix length is 4, the second is rebuilt to 9 bytes, which in a leaf is a 5-byte
        // key and its row pointer.
        std::string stored(reinterpret_cast<const char*>(&page[kEntriesOffset + start]),
                           bit - start);
        start = bit;
        if (result.entries.empty()) {
            if (stored.size() < prefixLength)
                throw fail("first entry shorter than the shared prefix");
            prefix = stored.substr(0, prefixLength);
        } else {
            stored = prefix + stored;
        }
        // The size is tested first so that the subtraction cannot wrap. The second test keeps the
        // prefix within the key and the 3 page bytes.
        if (stored.size() < trailer || prefixLength > stored.size() - trailer + 3)
            throw fail("entry too short");
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(stored.data());
        const std::size_t keyLength = stored.size() - trailer;
        IndexEntry entry;
        entry.key = stored.substr(0, keyLength);
        entry.row.page = be24(bytes + keyLength);
        entry.row.row = bytes[keyLength + 3];
        if (!result.leaf) entry.child = be32(bytes + keyLength + kRowPointerSize);
        result.entries.push_back(std::move(entry));
    }
    return result;
}

std::size_t IndexPage::sharedPrefixLength(std::span<const IndexEntry> entries) {
    if (entries.size() < 2) return 0;
    std::size_t length = shareableSize(entries.front());
    // Each entry can only shorten the length found so far, and comparing with the first entry is
    // enough, as a prefix shared by all is a start of it.
    for (std::size_t i = 1; i < entries.size() && length > 0; ++i)
        length = commonShareableLength(entries.front(), entries[i], length);
    return length;
}

std::size_t IndexPage::sharedPrefixWith(std::size_t count, std::size_t prefix,
                                        const IndexEntry& member, const IndexEntry& added) {
    // The run's shared prefix is a start of every member, so the added entry keeps what it
    // has in common with any one of them.
    if (count == 0) return 0;
    // A lone entry has a shared prefix of 0 by sharedPrefixLength(), which would be a wrong limit
    // here, so the member's whole shareable part is used.
    if (count == 1) return commonShareableLength(member, added, shareableSize(member));
    return commonShareableLength(member, added, prefix);
}

std::size_t IndexPage::entryBytes(const IndexEntry& entry, bool leaf) {
    return entry.key.size() + trailerSize(leaf);
}

std::size_t IndexPage::storedSize(std::span<const IndexEntry> entries, bool leaf) {
    std::size_t total = 0;
    for (const IndexEntry& entry : entries) total += entryBytes(entry, leaf);
    const std::size_t prefix = sharedPrefixLength(entries);
    // The first entry keeps the prefix and every other one drops it. Three leaf entries of 9 bytes
    // with a prefix of 6 take 27 - 12 = 15 bytes.
    if (entries.size() > 1) total -= prefix * (entries.size() - 1);
    return total;
}

std::size_t IndexPage::storedSize() const { return storedSize(entries, leaf); }

void IndexPage::encode(Page& out) const {
    const std::size_t size = storedSize();
    // Thrown before out is touched. Callers have to split the entries beforehand, with
    // storedSize() as the measure.
    if (size > kMaxEntryBytes) throw std::logic_error("index page entries do not fit on one page");
    const std::size_t prefix = sharedPrefixLength(entries);
    // Clearing comes first because the bitmap bits are only ever set below, and stale bits would
    // mark entries that do not exist.
    out.fill(0);
    out[0] = leaf ? kLeafType : kNodeType;
    out[1] = 0x01;
    putLe16(out.data() + 2, static_cast<std::uint16_t>(kMaxEntryBytes - size));
    putLe32(out.data() + 4, owner);
    putLe32(out.data() + 12, prev);
    putLe32(out.data() + 16, next);
    putLe32(out.data() + 20, leaf ? 0 : tail);
    putLe16(out.data() + 24, static_cast<std::uint16_t>(prefix));
    std::size_t end = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        end += writeEntry(entries[i], leaf, i == 0 ? 0 : prefix, &out[kEntriesOffset + end]);
        // Set after end has moved on, so the bit marks the end of the entry just written, as
        // decode() expects.
        out[kBitmapOffset + end / 8] |= static_cast<std::uint8_t>(1u << (end % 8));
    }
}

}  // namespace jet
