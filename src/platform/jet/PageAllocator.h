#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/jet/PageTransaction.h"

namespace jet {

// Hands out and takes back pages through the global usage map (page 1, row 0; bit set =
// page free). A page is reused only when the map says free, it lies inside the file and
// its type byte is 0 (what a freed page carries): a page the map wrongly calls free but
// that holds anything is never overwritten. Otherwise the file grows by one page.
class PageAllocator {
public:
    static constexpr std::uint32_t kGlobalMapPage = 1;

    explicit PageAllocator(PageTransaction& tx) : tx_(tx) {}

    // A zeroed page, marked used in the global map. The caller initialises it.
    std::uint32_t allocate();

    // Marks page free and clears its first 4 bytes (type byte 0), so that it is recognised
    // as unused.
    void release(std::uint32_t page);

private:
    std::optional<std::uint32_t> reusable();

    PageTransaction& tx_;
    std::optional<std::vector<std::uint32_t>> candidates_;  // free pages inside the file
};

}  // namespace jet
