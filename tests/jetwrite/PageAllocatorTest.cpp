// Pages come from the global usage map's free pages before the file grows, and a page the
// map wrongly calls free but that holds something is never handed out.

#include <gtest/gtest.h>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/PageAllocator.h"
#include "platform/jet/WriteSession.h"

namespace jetwrite_test {
namespace {

TEST(PageAllocator, ReusesFreedPagesBeforeGrowingTheFile) {
    TempFolder folder;
    const std::string path = folder.file("pages.mdb");
    jet::createDatabase(path);
    jet::WriteSession session(path);
    std::uint32_t first = 0, second = 0;
    session.commit([&](jet::PageTransaction& tx) {
        jet::PageAllocator allocator(tx);
        first = allocator.allocate();
        second = allocator.allocate();
        tx.write(first)[0] = 0x01;  // both now hold something
        tx.write(second)[0] = 0x01;
    });
    EXPECT_EQ(second, first + 1) << "a new database has no free page inside the file";
    const std::uint32_t pages = session.file().pageCount();

    session.commit([&](jet::PageTransaction& tx) { jet::PageAllocator(tx).release(first); });
    session.commit([&](jet::PageTransaction& tx) {
        jet::PageAllocator allocator(tx);
        EXPECT_EQ(allocator.allocate(), first) << "the freed page is taken first";
        EXPECT_EQ(allocator.allocate(), pages) << "then the file grows";
    });
    EXPECT_EQ(session.file().pageCount(), pages + 1);
}

TEST(PageAllocator, NeverHandsOutAPageThatHoldsSomethingWhateverTheMapSays) {
    TempFolder folder;
    const std::string path = folder.file("pages.mdb");
    jet::createDatabase(path);
    jet::WriteSession session(path);
    const std::uint32_t pages = session.file().pageCount();
    session.commit([&](jet::PageTransaction& tx) {
        // Mark page 2 (MSysObjects' definition) free in the global map, as a damaged map might.
        jet::Page& global = tx.write(jet::PageAllocator::kGlobalMapPage);
        const std::uint16_t start = (global[14] | (global[15] << 8)) & 0x1FFF;
        global[start + 5] |= 0x04;
    });
    session.commit(
        [&](jet::PageTransaction& tx) { EXPECT_EQ(jet::PageAllocator(tx).allocate(), pages); });
}

}  // namespace
}  // namespace jetwrite_test
