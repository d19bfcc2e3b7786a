/*
 * Reuses free pages before growing the file. The candidate list is read from the global map once,
 * when allocate() first needs it, and later release() calls add to it; the map itself changes
 * through the same transaction.
 */
#include "platform/jet/PageAllocator.h"

#include "platform/jet/UsageMapWriter.h"

namespace jet {

namespace {

UsageMapWriter globalMap(PageTransaction& tx) {
    return UsageMapWriter(tx, UsageMapRef{PageAllocator::kGlobalMapPage, 0},
                          UsageMapWriter::Outside::Grow);
}

}  // namespace

std::optional<std::uint32_t> PageAllocator::reusable() {
    if (!candidates_) {
        candidates_ = globalMap(tx_).members(tx_.pageCount());
        // Take the lowest first: keeps the file compact. Stored in reverse for pop_back.
        candidates_->assign(candidates_->rbegin(), candidates_->rend());
    }
    while (!candidates_->empty()) {
        const std::uint32_t page = candidates_->back();
        candidates_->pop_back();
        if (page <= kGlobalMapPage || page >= tx_.pageCount()) continue;
        if (tx_.read(page)[0] == 0x00) return page;
    }
    return std::nullopt;
}

std::uint32_t PageAllocator::allocate() {
    std::uint32_t page;
    if (auto free = reusable()) {
        page = *free;
        tx_.write(page).fill(0);
    } else {
        page = tx_.append();
    }
    globalMap(tx_).setBit(page, false);
    return page;
}

void PageAllocator::release(std::uint32_t page) {
    Page& p = tx_.write(page);
    p[0] = p[1] = p[2] = p[3] = 0;
    globalMap(tx_).setBit(page, true);
    // Pushed at the back, this page is the next one tried. Without a list yet, the map bit just
    // set brings it in later.
    if (candidates_) candidates_->push_back(page);
}

}  // namespace jet
