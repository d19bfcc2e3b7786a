#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/jet/PageTransaction.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

// Changes one usage map (layout in UsageMap.h) inside a commit: sets or clears the bit of
// a page.
//
// An inline map covers 8 x (bitmap bytes) pages from its start page. A page outside that
// window is handled as its owner needs:
//   - Rebase (maps of tables, indexes, long values; bit set = page belongs): when all
//     members still fit, the window moves (start a multiple of 8, as other writers keep
//     it); otherwise the map turns into a reference map of the same row length, whose
//     bitmap pages (type 0x05, 32736 pages each) come from allocateBitmapPage.
//   - Grow (the global map on page 1; bit set = page free): the map row grows to cover
//     the page, the page's other rows being packed again; the newly covered pages that
//     exist in the file are marked used (their state was unknown, and "used" can never
//     hand out a page twice), those past the end free.
class UsageMapWriter {
public:
    enum class Outside { Rebase, Grow };
    using AllocatePage = std::function<std::uint32_t()>;

    UsageMapWriter(PageTransaction& tx, UsageMapRef ref, Outside outside,
                   AllocatePage allocateBitmapPage = {});

    bool bit(std::uint32_t page);
    void setBit(std::uint32_t page, bool value);

    // Members (pages whose bit is set), ascending, limited to pages below limit.
    std::vector<std::uint32_t> members(std::uint32_t limit);

private:
    Bytes readRow();
    void writeRow(const Bytes& row);
    void setInline(Bytes& row, std::uint32_t page, bool value);
    void setReference(Bytes& row, std::uint32_t page, bool value);
    void growInline(Bytes& row, std::uint32_t page);
    void rebaseOrConvert(Bytes& row, std::uint32_t page);

    PageTransaction& tx_;
    UsageMapRef ref_;
    Outside outside_;
    AllocatePage allocate_;
};

}  // namespace jet
