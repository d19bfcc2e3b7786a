/*
 * Loads a stored set of page numbers into a sorted vector that contains() can search. read()
 * checks the map row, branches on its kind byte and passes each bitmap to collect(), which turns
 * set bits into page numbers. Damage ends in file.fail(), while bits for pages past the end of the
 * file are simply dropped. The start page and the bitmap page list are kept beside the set.
 */
#include "platform/jet/UsageMap.h"

#include <algorithm>

#include "platform/jet/ByteView.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/Error.h"

namespace jet {

namespace {

constexpr std::uint8_t kBitmapPageType = 0x05;
constexpr std::size_t kBitmapPageHeader = 4;
constexpr std::uint32_t kPagesPerBitmapPage = (kPageSize - kBitmapPageHeader) * 8;  // 32736

// Adds start + i for every set bit i of bitmap, keeping pages below pageCount.
void collect(const std::uint8_t* bitmap, std::size_t bytes, std::uint64_t start,
             std::uint32_t pageCount, std::vector<std::uint32_t>& pages) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const std::uint8_t byte = bitmap[i];
        if (byte == 0) continue;
        for (int bit = 0; bit < 8; ++bit) {
            if (!(byte & (1u << bit))) continue;
            // Computed in 64 bits so that a start page near the 32-bit limit cannot wrap to a
            // small number; narrowing is lossless once the page is below pageCount.
            const std::uint64_t page = start + i * 8 + static_cast<std::uint64_t>(bit);
            if (page < pageCount) pages.push_back(static_cast<std::uint32_t>(page));
        }
    }
}

}  // namespace

UsageMap UsageMap::read(const PageFile& file, UsageMapRef ref) {
    const std::uint32_t pageCount = file.pageCount();
    const std::string where =
        "usage map at page " + std::to_string(ref.page) + " row " + std::to_string(ref.row);
    // Page 0 is refused too: it cannot hold a map row.
    if (ref.page == 0 || ref.page >= pageCount)
        file.fail("damaged " + where + ": the page does not exist");
    Page page{};
    file.read(ref.page, page);
    DataPage data(page);
    if (!data.isDataPage()) file.fail("damaged " + where + ": not a data page");
    auto slot = data.slot(ref.row);
    if (!slot || slot->size() < 1) file.fail("damaged " + where + ": no such row");
    const std::uint8_t* row = page.data() + slot->start;
    const std::size_t size = slot->size();

    UsageMap map;
    map.ref_ = ref;
    if (row[0] == static_cast<std::uint8_t>(Kind::Inline)) {
        // One kind byte and four bytes of start page; a row of exactly 5 bytes is accepted as an
        // empty bitmap.
        if (size < 5) file.fail("damaged " + where + ": inline map too short");
        map.kind_ = Kind::Inline;
        map.inlineStart_ = le32(row + 1);
        map.inlineBitmapBytes_ = static_cast<std::uint32_t>(size - 5);
        collect(row + 5, size - 5, map.inlineStart_, pageCount, map.pages_);
    } else if (row[0] == static_cast<std::uint8_t>(Kind::Reference)) {
        map.kind_ = Kind::Reference;
        Page bitmap{};
        // Runs while entry k fits whole, so leftover bytes at the row's end are ignored. A 69-byte
        // row holds 17 entries.
        for (std::size_t k = 0; 1 + 4 * (k + 1) <= size; ++k) {
            const std::uint32_t bitmapPage = le32(row + 1 + 4 * k);
            // Zero entries are stored as well, so that an index in bitmapPages_ stays the k that
            // fixes the covered range.
            map.bitmapPages_.push_back(bitmapPage);
            if (bitmapPage == 0) continue;
            if (bitmapPage >= pageCount)
                file.fail("damaged " + where + ": bitmap page " + std::to_string(bitmapPage) +
                          " lies beyond the end of the file");
            file.read(bitmapPage, bitmap);
            if (bitmap[0] != kBitmapPageType)
                file.fail("damaged " + where + ": page " + std::to_string(bitmapPage) +
                          " is not a usage bitmap page");
            // The range follows from the entry's position: bit 5 of the bitmap for k = 2 is page 2
            // * 32736 + 5 = 65477.
            collect(bitmap.data() + kBitmapPageHeader, kPageSize - kBitmapPageHeader,
                    std::uint64_t{k} * kPagesPerBitmapPage, pageCount, map.pages_);
        }
        // contains() relies on ascending order for its binary search.
        std::sort(map.pages_.begin(), map.pages_.end());
        map.pages_.erase(std::unique(map.pages_.begin(), map.pages_.end()), map.pages_.end());
    } else {
        file.fail("damaged " + where + ": unknown map kind " + std::to_string(row[0]));
    }
    return map;
}

bool UsageMap::contains(std::uint32_t page) const {
    return std::binary_search(pages_.begin(), pages_.end(), page);
}

}  // namespace jet
