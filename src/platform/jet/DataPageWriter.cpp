#include "platform/jet/DataPageWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/jet/Coding.h"

namespace jet {

namespace {

std::uint16_t slotAt(const Page& page, std::uint16_t slot) {
    return le16(page.data() + DataPage::kHeaderSize + 2 * slot);
}

}  // namespace

void DataPageWriter::initialise(Page& page, std::uint32_t owner) {
    page.fill(0);
    page[0] = DataPage::kType;
    page[1] = 0x01;
    putLe16(page.data() + DataPage::kFreeSpaceOffset, kEmptyFreeSpace);
    putLe32(page.data() + DataPage::kOwnerOffset, owner);
}

std::uint16_t DataPageWriter::slotCount() const {
    return le16(page_.data() + DataPage::kSlotCountOffset);
}

std::uint16_t DataPageWriter::lowestStart() const {
    const std::uint16_t count = slotCount();
    return count == 0
               ? static_cast<std::uint16_t>(kPageSize)
               : static_cast<std::uint16_t>(slotAt(page_, count - 1) & DataPage::kOffsetMask);
}

std::uint16_t DataPageWriter::freeSpace() const {
    const int free = int{lowestStart()} - int(DataPage::kHeaderSize + 2 * slotCount());
    return static_cast<std::uint16_t>(std::max(free, 0));
}

bool DataPageWriter::fits(std::size_t rowSize) const {
    return slotCount() < kMaxSlots && rowSize + 2 <= freeSpace();
}

std::uint16_t DataPageWriter::flags(std::uint16_t slot) const {
    return slotAt(page_, slot) & (DataPage::kDeleted | DataPage::kOverflow);
}

Bytes DataPageWriter::row(std::uint16_t slot) const {
    const std::uint16_t start = slotAt(page_, slot) & DataPage::kOffsetMask;
    const std::uint16_t end =
        slot == 0 ? static_cast<std::uint16_t>(kPageSize)
                  : static_cast<std::uint16_t>(slotAt(page_, slot - 1) & DataPage::kOffsetMask);
    if (end < start) return {};
    return Bytes(page_.begin() + start, page_.begin() + end);
}

std::uint16_t DataPageWriter::append(const Bytes& row, std::uint16_t flags) {
    const std::uint16_t slot = slotCount();
    const std::uint16_t start = static_cast<std::uint16_t>(lowestStart() - row.size());
    std::copy(row.begin(), row.end(), page_.begin() + start);  // a row may be empty
    putLe16(page_.data() + DataPage::kSlotCountOffset, static_cast<std::uint16_t>(slot + 1));
    putLe16(page_.data() + DataPage::kHeaderSize + 2 * slot,
            static_cast<std::uint16_t>(start | flags));
    putLe16(page_.data() + DataPage::kFreeSpaceOffset, freeSpace());
    return slot;
}

bool DataPageWriter::replace(std::uint16_t slot, const Bytes& newRow, std::uint16_t newFlags) {
    const std::uint16_t count = slotCount();
    std::vector<Bytes> rows(count);
    std::vector<std::uint16_t> allFlags(count);
    std::size_t total = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        rows[i] = i == slot ? newRow : row(i);
        allFlags[i] = i == slot ? newFlags : flags(i);
        total += rows[i].size();
    }
    if (DataPage::kHeaderSize + 2u * count + total > kPageSize) return false;
    pack(rows, allFlags);
    return true;
}

void DataPageWriter::pack(const std::vector<Bytes>& rows, const std::vector<std::uint16_t>& flags) {
    const std::size_t tableEnd = DataPage::kHeaderSize + 2 * rows.size();
    std::fill(page_.begin() + static_cast<std::ptrdiff_t>(tableEnd), page_.end(), 0);
    std::size_t end = kPageSize;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t start = end - rows[i].size();
        std::copy(rows[i].begin(), rows[i].end(),
                  page_.begin() + static_cast<std::ptrdiff_t>(start));  // a deleted row is empty
        putLe16(page_.data() + DataPage::kHeaderSize + 2 * i,
                static_cast<std::uint16_t>(start | flags[i]));
        end = start;
    }
    putLe16(page_.data() + DataPage::kFreeSpaceOffset, freeSpace());
}

}  // namespace jet
