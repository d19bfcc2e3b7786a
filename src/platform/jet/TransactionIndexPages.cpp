#include "platform/jet/TransactionIndexPages.h"

#include "platform/jet/Error.h"
#include "platform/jet/UsageMapWriter.h"

namespace jet {

const Page& TransactionIndexPages::readPage(std::uint32_t number) {
    if (number >= tx_.pageCount())
        tx_.file().fail("index page " + std::to_string(number) +
                        " lies beyond the end of the file");
    return tx_.read(number);
}

Page& TransactionIndexPages::writePage(std::uint32_t number) { return tx_.write(number); }

void TransactionIndexPages::setIndexMapBit(const RealIndex& index, std::uint32_t number,
                                           bool value) {
    // An index without a usage map of its own does not occur in Access files; such a
    // page would only be found through the tree, which is what Access does too.
    if (!index.pagesMap.valid()) return;
    UsageMapWriter(tx_, index.pagesMap, UsageMapWriter::Outside::Rebase, [this] {
        return allocator_.allocate();
    }).setBit(number, value);
}

std::uint32_t TransactionIndexPages::allocateIndexPage(const RealIndex& index) {
    const std::uint32_t number = allocator_.allocate();
    setIndexMapBit(index, number, true);
    return number;
}

void TransactionIndexPages::freeIndexPage(const RealIndex& index, std::uint32_t number) {
    setIndexMapBit(index, number, false);
    allocator_.release(number);
}

}  // namespace jet
