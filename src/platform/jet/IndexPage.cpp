#include "platform/jet/IndexPage.h"

#include <algorithm>
#include <stdexcept>

#include "platform/jet/ByteView.h"
#include "platform/jet/Error.h"

namespace jet {
namespace {

constexpr std::size_t kRowPointerSize = 4;  // u24 page + u8 row
constexpr std::size_t kChildSize = 4;

std::size_t trailerSize(bool leaf) { return leaf ? kRowPointerSize : kRowPointerSize + kChildSize; }

// The bytes that prefix compression may share: key and the 3 page bytes, never the row.
std::string shareablePart(const IndexEntry& entry) {
    std::string bytes = entry.key;
    bytes.push_back(static_cast<char>((entry.row.page >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((entry.row.page >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(entry.row.page & 0xFF));
    return bytes;
}

std::string fullEntry(const IndexEntry& entry, bool leaf) {
    std::string bytes = shareablePart(entry);
    bytes.push_back(static_cast<char>(entry.row.row & 0xFF));
    if (!leaf) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>((entry.child >> shift) & 0xFF));
    }
    return bytes;
}

std::uint32_t be24(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
}
std::uint32_t be32(const std::uint8_t* p) { return (be24(p) << 8) | p[3]; }

void putLe16(Page& page, std::size_t offset, std::uint16_t value) {
    page[offset] = static_cast<std::uint8_t>(value & 0xFF);
    page[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}
void putLe32(Page& page, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) page[offset + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

}  // namespace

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
    result.tail = result.leaf ? 0 : le32(&page[20]);
    const std::size_t prefixLength = le16(&page[24]);
    const std::size_t trailer = trailerSize(result.leaf);

    std::string prefix;
    std::size_t start = 0;
    for (std::size_t bit = 0; bit < kBitmapSize * 8; ++bit) {
        if (!(page[kBitmapOffset + bit / 8] & (1u << (bit % 8)))) continue;
        if (bit > kMaxEntryBytes) throw fail("entry bitmap points past the page end");
        std::string stored(reinterpret_cast<const char*>(&page[kEntriesOffset + start]), bit - start);
        start = bit;
        if (result.entries.empty()) {
            if (stored.size() < prefixLength) throw fail("first entry shorter than the shared prefix");
            prefix = stored.substr(0, prefixLength);
        } else {
            stored = prefix + stored;
        }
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

std::size_t IndexPage::sharedPrefixLength() const {
    if (entries.size() < 2) return 0;
    const std::string first = shareablePart(entries.front());
    std::size_t length = first.size();
    for (std::size_t i = 1; i < entries.size() && length > 0; ++i) {
        const std::string other = shareablePart(entries[i]);
        const auto mismatch = std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(length),
                                            other.begin(), other.end());
        length = static_cast<std::size_t>(mismatch.first - first.begin());
    }
    return length;
}

std::size_t IndexPage::storedSize() const {
    std::size_t total = 0;
    for (const IndexEntry& entry : entries) total += entry.key.size() + trailerSize(leaf);
    const std::size_t prefix = sharedPrefixLength();
    if (entries.size() > 1) total -= prefix * (entries.size() - 1);
    return total;
}

void IndexPage::encode(Page& out) const {
    const std::size_t size = storedSize();
    if (size > kMaxEntryBytes) throw std::logic_error("index page entries do not fit on one page");
    const std::size_t prefix = sharedPrefixLength();
    out.fill(0);
    out[0] = leaf ? kLeafType : kNodeType;
    out[1] = 0x01;
    putLe16(out, 2, static_cast<std::uint16_t>(kMaxEntryBytes - size));
    putLe32(out, 4, owner);
    putLe32(out, 12, prev);
    putLe32(out, 16, next);
    putLe32(out, 20, leaf ? 0 : tail);
    putLe16(out, 24, static_cast<std::uint16_t>(prefix));
    std::size_t end = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string bytes = fullEntry(entries[i], leaf);
        const std::size_t skip = i == 0 ? 0 : prefix;
        std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(kEntriesOffset + end));
        end += bytes.size() - skip;
        out[kBitmapOffset + end / 8] |= static_cast<std::uint8_t>(1u << (end % 8));
    }
}

}  // namespace jet
