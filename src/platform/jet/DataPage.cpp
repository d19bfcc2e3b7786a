#include "platform/jet/DataPage.h"

#include "platform/jet/ByteView.h"

namespace jet {

std::uint32_t DataPage::owner() const { return le32(page_.data() + kOwnerOffset); }

std::uint16_t DataPage::freeSpace() const { return le16(page_.data() + kFreeSpaceOffset); }

std::uint16_t DataPage::slotCount() const {
    constexpr std::uint16_t kMaxSlots = (kPageSize - kHeaderSize) / 2;
    const std::uint16_t count = le16(page_.data() + kSlotCountOffset);
    return count > kMaxSlots ? kMaxSlots : count;
}

std::optional<DataPage::Slot> DataPage::slot(std::uint16_t index) const {
    const std::uint16_t count = slotCount();
    if (index >= count) return std::nullopt;
    const std::uint16_t raw = le16(page_.data() + kHeaderSize + 2 * index);
    Slot s;
    s.flags = raw & (kDeleted | kOverflow);
    s.start = raw & kOffsetMask;
    s.end = index == 0 ? static_cast<std::uint16_t>(kPageSize)
                       : static_cast<std::uint16_t>(
                             le16(page_.data() + kHeaderSize + 2 * (index - 1)) & kOffsetMask);
    const std::size_t tableEnd = kHeaderSize + 2u * count;
    if (s.start < tableEnd || s.start > s.end || s.end > kPageSize) return std::nullopt;
    return s;
}

}  // namespace jet
