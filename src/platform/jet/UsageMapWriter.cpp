/*
 * Reads and changes a stored page set inside a transaction. Each public call fetches the map row
 * afresh through readRow(), so it sees what earlier calls and the allocation callback wrote.
 * setBit() branches on the row's kind: an inline bitmap is patched in place, grown, moved to a new
 * start page or converted to a list of bitmap pages, while a list gets bitmap pages on demand. The
 * Outside mode decides what happens to a page the map does not cover yet.
 */
#include "platform/jet/UsageMapWriter.h"

#include <algorithm>

#include "platform/jet/Coding.h"
#include "platform/jet/DataPageWriter.h"
#include "platform/jet/Error.h"

namespace jet {

namespace {

constexpr std::uint32_t kBitsPerBitmapPage = (kPageSize - 4) * 8;  // 32736
constexpr std::uint8_t kBitmapPageType = 0x05;

bool testBit(const std::uint8_t* bitmap, std::uint32_t i) { return (bitmap[i / 8] >> (i % 8)) & 1; }
void assignBit(std::uint8_t* bitmap, std::uint32_t i, bool value) {
    if (value)
        bitmap[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    else
        bitmap[i / 8] &= static_cast<std::uint8_t>(~(1u << (i % 8)));
}

}  // namespace

// The allocation callback may be empty; the map then works until it needs a bitmap page, where it
// fails.
UsageMapWriter::UsageMapWriter(PageTransaction& tx, UsageMapRef ref, Outside outside,
                               AllocatePage allocateBitmapPage)
    : tx_(tx), ref_(ref), outside_(outside), allocate_(std::move(allocateBitmapPage)) {}

Bytes UsageMapWriter::readRow() {
    const Page& page = tx_.read(ref_.page);
    const DataPage data(page);
    const std::optional<DataPage::Slot> slot =
        data.isDataPage() ? data.slot(ref_.row) : std::nullopt;
    if (!slot)
        tx_.file().fail("usage map row " + std::to_string(ref_.row) + " on page " +
                        std::to_string(ref_.page) + " is missing");
    // A copy, so callers can edit the row freely and it stays intact while they write pages.
    Bytes row(page.begin() + slot->start, page.begin() + slot->end);
    if (row.size() < 5 || row[0] > 1)
        tx_.file().fail("usage map on page " + std::to_string(ref_.page) + " is damaged");
    return row;
}

void UsageMapWriter::writeRow(const Bytes& row) {
    DataPageWriter writer(tx_.write(ref_.page));
    // The slot's flags are read back and passed on, so replacing the row leaves them unchanged.
    if (!writer.replace(ref_.row, row, writer.flags(ref_.row)))
        tx_.file().fail("usage map on page " + std::to_string(ref_.page) +
                        " cannot grow: page full");
}

bool UsageMapWriter::bit(std::uint32_t page) {
    const Bytes row = readRow();
    if (row[0] == 0) {
        const std::uint32_t start = le32(row.data() + 1);
        // The first test guards the second: with page below start the unsigned subtraction would
        // wrap.
        if (page < start || page - start >= (row.size() - 5) * 8) return false;
        return testBit(row.data() + 5, page - start);
    }
    // The quotient picks the bitmap page and the remainder the bit: page 70000 is bit 4528 of the
    // bitmap for k = 2.
    const std::uint32_t k = page / kBitsPerBitmapPage;
    if (1 + 4 * (k + 1) > row.size()) return false;
    const std::uint32_t bitmapPage = le32(row.data() + 1 + 4 * k);
    if (bitmapPage == 0) return false;
    return testBit(tx_.read(bitmapPage).data() + 4, page % kBitsPerBitmapPage);
}

// Lists the set in ascending order, leaving out pages at or above limit.
std::vector<std::uint32_t> UsageMapWriter::members(std::uint32_t limit) {
    std::vector<std::uint32_t> out;
    const Bytes row = readRow();
    if (row[0] == 0) {
        const std::uint32_t start = le32(row.data() + 1);
        for (std::uint32_t i = 0; i < (row.size() - 5) * 8 && start + i < limit; ++i)
            if (testBit(row.data() + 5, i)) out.push_back(start + i);
        return out;
    }
    for (std::uint32_t k = 0; 1 + 4 * (k + 1) <= row.size(); ++k) {
        const std::uint32_t bitmapPage = le32(row.data() + 1 + 4 * k);
        if (bitmapPage == 0 || bitmapPage >= tx_.pageCount()) continue;
        const std::uint8_t* bitmap = tx_.read(bitmapPage).data() + 4;
        for (std::uint32_t i = 0; i < kBitsPerBitmapPage; ++i) {
            const std::uint32_t page = k * kBitsPerBitmapPage + i;
            if (page >= limit) break;
            if (testBit(bitmap, i)) out.push_back(page);
        }
    }
    return out;
}

void UsageMapWriter::setBit(std::uint32_t page, bool value) {
    Bytes row = readRow();
    if (row[0] == 0)
        setInline(row, page, value);
    else
        setReference(row, page, value);
}

void UsageMapWriter::setInline(Bytes& row, std::uint32_t page, bool value) {
    const std::uint32_t start = le32(row.data() + 1);
    const std::uint32_t window = static_cast<std::uint32_t>(row.size() - 5) * 8;
    if (page >= start && page - start < window) {
        // A bit that already has the value returns before tx_.write(), so the page is not touched
        // for nothing.
        if (testBit(row.data() + 5, page - start) == value) return;
        Page& p = tx_.write(ref_.page);
        DataPageWriter writer(p);
        // The row keeps its length here, so the byte is changed in place. The slot entry also
        // holds flag bits, which the mask removes to leave the row's offset.
        const std::uint16_t rowStart = static_cast<std::uint16_t>(
            le16(p.data() + DataPage::kHeaderSize + 2 * ref_.row) & DataPage::kOffsetMask);
        assignBit(p.data() + rowStart + 5, page - start, value);
        return;
    }
    if (outside_ == Outside::Grow) {
        // Growing only lengthens the bitmap at its end; the start page stays, so a lower page
        // cannot be covered.
        if (page < start)
            tx_.file().fail("global usage map does not cover page " + std::to_string(page));
        growInline(row, page);
        assignBit(row.data() + 5, page - start, value);
        writeRow(row);
        return;
    }
    if (!value) return;  // not a member anyway
    rebaseOrConvert(row, page);
}

// Extends the bitmap until it covers page, which must lie at or beyond the current window.
void UsageMapWriter::growInline(Bytes& row, std::uint32_t page) {
    const std::uint32_t start = le32(row.data() + 1);
    const std::uint32_t oldBits = static_cast<std::uint32_t>(row.size() - 5) * 8;
    // Whole 512-page steps, so that a growing file rewrites page 1's rows rarely.
    const std::uint32_t neededBytes = (page - start) / 8 + 1;
    // Rounds up to 64 bytes: start 0 and page 600 need 76 bytes and get 128, enough for 1024
    // pages.
    const std::uint32_t newBytes = (neededBytes + 63) / 64 * 64;
    row.resize(5 + newBytes, 0);
    // In this map a set bit means a free page. Pages beyond the end of the file are therefore
    // added as free, and those already inside it as used; the old bits stay as they were.
    for (std::uint32_t i = oldBits; i < newBytes * 8; ++i)
        assignBit(row.data() + 5, i, start + i >= tx_.pageCount());
}

// Adds a page outside the inline window without lengthening the row: first by moving the start
// page, and if the set spans too much, by switching to bitmap pages.
void UsageMapWriter::rebaseOrConvert(Bytes& row, std::uint32_t page) {
    std::vector<std::uint32_t> pages = members(UINT32_MAX);
    pages.push_back(page);
    std::sort(pages.begin(), pages.end());
    const std::uint32_t window = static_cast<std::uint32_t>(row.size() - 5) * 8;
    // Rounded down to a multiple of 8. With a 512-bit window and members 1003 and 1300, the start
    // becomes 1000: adding page 1500 still fits (500), adding 1600 does not (600) and converts the
    // map.
    const std::uint32_t newStart = pages.front() / 8 * 8;
    if (pages.back() - newStart < window) {
        // Starts at byte 1 so that the kind byte stays inline; the old bits must go because their
        // positions counted from the old start.
        std::fill(row.begin() + 1, row.end(), 0);
        putLe32(row.data() + 1, newStart);
        for (std::uint32_t p : pages) assignBit(row.data() + 5, p - newStart, true);
        writeRow(row);
        return;
    }
    if (!allocate_)
        tx_.file().fail("usage map on page " + std::to_string(ref_.page) + " cannot grow");
    // The same bytes now serve as the list of bitmap pages, so old start and bitmap bits have to
    // be cleared or they would be read as page numbers. A 69-byte row becomes 17 entries, reaching
    // 17 * 32736 = 556512 pages.
    std::fill(row.begin(), row.end(), 0);
    row[0] = 1;
    writeRow(row);  // the reference kind with no bitmap pages yet: an empty set
    // The row had to be stored first: setBit() reads it again, finds the reference kind and
    // allocates bitmap pages as the members need them.
    for (std::uint32_t p : pages) setBit(p, true);
}

void UsageMapWriter::setReference(Bytes& row, std::uint32_t page, bool value) {
    const std::uint32_t k = page / kBitsPerBitmapPage;
    // The row is not lengthened, so its size limits the reachable pages. Clearing a bit beyond
    // that needs no work, setting one fails.
    if (1 + 4 * (k + 1) > row.size()) {
        if (!value) return;
        tx_.file().fail("usage map on page " + std::to_string(ref_.page) + " cannot reach page " +
                        std::to_string(page));
    }
    std::uint32_t bitmapPage = le32(row.data() + 1 + 4 * k);
    if (bitmapPage == 0) {
        // Without a bitmap page the bit already counts as clear, so none is allocated just to
        // clear it.
        if (!value && outside_ == Outside::Rebase) return;
        if (outside_ == Outside::Grow)
            tx_.file().fail(
                "the file's page-based global usage map cannot be extended by this program "
                "(compacting the database in Access rewrites it)");
        if (!allocate_)
            tx_.file().fail("usage map on page " + std::to_string(ref_.page) + " cannot grow");
        bitmapPage = allocate_();
        Page& fresh = tx_.write(bitmapPage);
        // Zeroed before use so that leftover content of the allocated page is not taken for
        // members.
        fresh.fill(0);
        fresh[0] = kBitmapPageType;
        fresh[1] = 0x01;
        putLe32(row.data() + 1 + 4 * k, bitmapPage);
        // Stores the new entry in the map row; without it later calls would find 0 here and
        // allocate another page.
        writeRow(row);
    }
    Page& bitmap = tx_.write(bitmapPage);
    assignBit(bitmap.data() + 4, page % kBitsPerBitmapPage, value);
}

}  // namespace jet
