#pragma once

#include "platform/jet/IndexPageStore.h"
#include "platform/jet/PageAllocator.h"
#include "platform/jet/PageTransaction.h"

namespace jet {

// The index code's view of a commit: pages through the commit's PageTransaction, new and
// freed pages through its PageAllocator (global usage map) and the index's own usage map.
class TransactionIndexPages : public IndexPageStore {
public:
    TransactionIndexPages(PageTransaction& tx, PageAllocator& allocator)
        : tx_(tx), allocator_(allocator) {}

    const Page& readPage(std::uint32_t number) override;
    Page& writePage(std::uint32_t number) override;
    std::uint32_t allocateIndexPage(const RealIndex& index) override;
    void freeIndexPage(const RealIndex& index, std::uint32_t number) override;
    const std::string& path() const override { return tx_.file().path(); }

private:
    void setIndexMapBit(const RealIndex& index, std::uint32_t number, bool value);

    PageTransaction& tx_;
    PageAllocator& allocator_;
};

}  // namespace jet
