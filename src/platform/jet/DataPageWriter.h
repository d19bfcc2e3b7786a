#pragma once

#include <cstdint>
#include <vector>

#include "platform/jet/ByteView.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/PageFile.h"
#include "platform/jet/Value.h"

namespace jet {

// Changes the rows of one data page (layout in DataPage.h), keeping its invariants:
// rows packed contiguously downwards from the page end in slot order, slot offsets
// non-increasing, free space = lowest row start - (14 + 2 x slots), at most 255 slots.
// Slot numbers never change (they are row identities); a row that changes size makes the
// page's rows be packed again, which moves other rows' bytes but not their slots.
class DataPageWriter {
public:
    static constexpr std::uint16_t kMaxSlots = 255;
    static constexpr std::uint16_t kEmptyFreeSpace = kPageSize - DataPage::kHeaderSize;

    explicit DataPageWriter(Page& page) : page_(page) {}

    // Makes page an empty data page of owner (a TDEF page, 0 for usage-map pages).
    static void initialise(Page& page, std::uint32_t owner);

    std::uint16_t slotCount() const;
    std::uint16_t freeSpace() const;
    // True when a new row of that size (plus its slot) fits.
    bool fits(std::size_t rowSize) const;

    std::uint16_t flags(std::uint16_t slot) const;
    Bytes row(std::uint16_t slot) const;

    // Adds a row in a new slot; the caller checked fits(). Returns the slot number.
    std::uint16_t append(const Bytes& row, std::uint16_t flags = 0);

    // Gives slot new bytes (any size) and flags; false, page unchanged, when the page's
    // rows would no longer fit.
    bool replace(std::uint16_t slot, const Bytes& row, std::uint16_t flags);

private:
    std::uint16_t lowestStart() const;
    void pack(const std::vector<Bytes>& rows, const std::vector<std::uint16_t>& flags);

    Page& page_;
};

}  // namespace jet
