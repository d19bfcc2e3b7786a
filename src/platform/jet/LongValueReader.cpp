/*
 * Turns a 12-byte long-value reference into the bytes it stands for. read() first splits the
 * reference's leading word into length and storage kind; inline data is copied out of the
 * reference itself, while the other two kinds go through the local rowAt, which loads the page and
 * finds the row's slot. The last page loaded stays in page_ between calls, so one reader cannot
 * serve two threads at once. Damage ends in PageFile::fail, which throws.
 */
#include "platform/jet/LongValueReader.h"

#include <set>

#include "platform/jet/DataPage.h"
#include "platform/jet/Error.h"
#include "platform/jet/RowId.h"

namespace jet {

namespace {

constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
constexpr std::uint32_t kKindMask = 0xC0000000;
constexpr std::uint32_t kInline = 0x80000000;
constexpr std::uint32_t kSingleRow = 0x40000000;
constexpr std::uint32_t kChain = 0x00000000;
constexpr std::size_t kReferenceSize = 12;

}  // namespace

Bytes LongValueReader::read(ByteView ref) {
    if (ref.size() < kReferenceSize)
        file_.fail("damaged long value: reference shorter than 12 bytes");
    const std::uint32_t head = le32(ref.data());
    // The head word carries two facts: 0x40000010 means a single row (0x40000000) holding 16 bytes
    // (0x10).
    const std::uint32_t length = head & kLengthMask;
    const std::uint32_t kind = head & kKindMask;
    if (kind == kInline) {
        // The size check above keeps this subtraction from wrapping below zero.
        if (ref.size() - kReferenceSize < length)
            file_.fail("damaged long value: inline length " + std::to_string(length) +
                       " exceeds the row");
        return Bytes(ref.data() + kReferenceSize, ref.data() + kReferenceSize + length);
    }
    if (kind != kSingleRow && kind != kChain)
        file_.fail("damaged long value: unknown storage kind");
    const std::uint32_t pageCount = file_.pageCount();
    if (std::uint64_t{length} > std::uint64_t{pageCount} * kPageSize)
        file_.fail("damaged long value: length " + std::to_string(length) + " exceeds the file");

    // Loads the row behind pointer and returns its bytes.
    auto rowAt = [&](std::uint32_t pointer) -> ByteView {
        const RowId id = RowId::fromPointer(pointer);
        auto where = [&] {  // only on the way to an error
            return "long value row " + std::to_string(id.row) + " on page " +
                   std::to_string(id.page);
        };
        if (id.page == 0 || id.page >= pageCount)
            file_.fail("damaged long value: " + where() + " lies beyond the end of the file");
        if (!loaded_ || loadedPage_ != id.page) {
            // Cleared before the read because a read that throws may leave page_ partly
            // overwritten, and it must not be taken for loadedPage_ next time.
            loaded_ = false;
            file_.read(id.page, page_);
            loaded_ = true;
            loadedPage_ = id.page;
        }
        DataPage page(page_);
        if (!page.isDataPage())
            file_.fail("damaged long value: " + where() + " is not on a data page");
        auto slot = page.slot(id.row);
        if (!slot) file_.fail("damaged long value: " + where() + " does not exist");
        // The view points into page_, so the next rowAt may overwrite it; what is needed has to be
        // copied out first.
        return ByteView(page_.data() + slot->start, slot->size());
    };

    Bytes out;
    std::uint32_t pointer = le32(ref.data() + 4);
    if (kind == kSingleRow) {
        ByteView row = rowAt(pointer);
        if (row.size() < length)
            file_.fail("damaged long value: its row holds fewer than " + std::to_string(length) +
                       " bytes");
        out.assign(row.data(), row.data() + length);
        return out;
    }
    // A chain: each row = next pointer (4 bytes) + part. Each row is visited at most once
    // and the parts never exceed the declared length, so the walk ends.
    std::set<std::uint32_t> visited;
    // A zero length returns an empty value here without following the pointer. For length 10 and
    // chain rows of 8 and 12 bytes, the parts are 4 and then min(8, 6) = 6.
    while (out.size() < length) {
        if (pointer == 0)
            file_.fail("damaged long value: the chain ends after " + std::to_string(out.size()) +
                       " of " + std::to_string(length) + " bytes");
        if (!visited.insert(pointer).second) file_.fail("damaged long value: the chain loops");
        ByteView row = rowAt(pointer);
        if (row.size() < 4) file_.fail("damaged long value: chain row shorter than its pointer");
        pointer = le32(row.data());
        const std::size_t part = std::min<std::size_t>(row.size() - 4, length - out.size());
        out.insert(out.end(), row.data() + 4, row.data() + 4 + part);
    }
    return out;
}

}  // namespace jet
