#pragma once

#include <cstdint>
#include <optional>

#include "platform/jet/PageFile.h"

namespace jet {

// A data page (type 0x01): table rows, usage-map rows or long-value rows.
//
//   0  u8  0x01          1 u8 0x01        2 u16 free space
//   4  u32 owner: TDEF page of the table, "LVAL" for long-value pages, 0 for usage-map
//          pages, 1 for page 1
//   8  u32 0
//   12 u16 slot count n
//   14 u16 x n slots: bits 0..12 row start offset, 0x8000 deleted, 0x4000 the row is only
//          a 4-byte pointer (u8 row, u24 page) to the row's moved copy
//
// Rows are packed downwards from the page end: row i spans [start_i, end_i) with
// end_0 = 4096 and end_i = start_{i-1} (the previous slot's offset). A moved row's copy
// is flagged deleted (0x8000 alone) so that scans skip it; a deleted row has both bits.
class DataPage {
public:
    static constexpr std::uint8_t kType = 0x01;
    static constexpr std::uint16_t kDeleted = 0x8000;
    static constexpr std::uint16_t kOverflow = 0x4000;
    static constexpr std::uint16_t kOffsetMask = 0x1FFF;
    static constexpr std::uint32_t kLvalOwner = 0x4C41564C;  // "LVAL" little-endian
    static constexpr std::size_t kFreeSpaceOffset = 2;
    static constexpr std::size_t kOwnerOffset = 4;
    static constexpr std::size_t kSlotCountOffset = 12;
    static constexpr std::size_t kHeaderSize = 14;  // the slot table follows

    explicit DataPage(const Page& page) : page_(page) {}

    bool isDataPage() const { return page_[0] == kType; }
    std::uint32_t owner() const;
    std::uint16_t freeSpace() const;
    // Number of slots, clamped to what fits in the page.
    std::uint16_t slotCount() const;

    struct Slot {
        std::uint16_t flags = 0;  // kDeleted | kOverflow bits
        std::uint16_t start = 0;  // row start offset in the page
        std::uint16_t end = 0;    // row end offset (exclusive)
        bool deleted() const { return flags & kDeleted; }
        bool overflow() const { return flags & kOverflow; }
        std::uint16_t size() const { return static_cast<std::uint16_t>(end - start); }
    };
    // The slot's row bounds; nullopt when the slot number is out of range or the offsets
    // are impossible (start beyond end, row inside the slot table, end beyond the page).
    std::optional<Slot> slot(std::uint16_t index) const;

    const std::uint8_t* bytes() const { return page_.data(); }

private:
    const Page& page_;
};

}  // namespace jet
