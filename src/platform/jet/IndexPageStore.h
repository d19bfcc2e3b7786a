#pragma once

#include <cstdint>

#include "platform/jet/PageFile.h"
#include "platform/jet/TableDefinition.h"

namespace jet {

// The pages of the commit in progress, as the index code (IndexTree, IndexWriter) needs
// them. The table writer implements it over its page transaction and page allocator
// (TransactionIndexPages.h does exactly that); tests may implement it over memory.
//
// Contract:
//   readPage / writePage   the page as this commit sees it; writePage's reference stays
//                          valid until the next call on the store, and what is written
//                          there is committed with the rest of the commit.
//   allocateIndexPage      a page that was unused, now marked used in the global usage map
//                          and added to the index's own usage map (index.pagesMap). The
//                          index code writes its whole content.
//   freeIndexPage          the page leaves the index: removed from the index's usage map,
//                          marked free in the global usage map, its first 4 bytes zeroed.
class IndexPageStore {
public:
    virtual ~IndexPageStore() = default;
    virtual const Page& readPage(std::uint32_t number) = 0;
    virtual Page& writePage(std::uint32_t number) = 0;
    virtual std::uint32_t allocateIndexPage(const RealIndex& index) = 0;
    virtual void freeIndexPage(const RealIndex& index, std::uint32_t number) = 0;
    // The database file's path, for error messages.
    virtual const std::string& path() const = 0;
};

}  // namespace jet
