#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/jet/PageFile.h"

namespace jet {

// The pages one commit reads and changes. Pages are read from the file when first asked
// for (so they are current under the commit lock) and kept until commit(); changed pages
// keep their originals for the rollback journal; pages appended at the end of the file
// need no original (rolling back cuts the file to its old length).
//
// The caller holds the exclusive CommitLock from construction to commit().
class PageTransaction {
public:
    explicit PageTransaction(PageFile& file);

    PageFile& file() { return file_; }
    // Pages in the file including those appended by this transaction.
    std::uint32_t pageCount() const { return pageCount_; }

    const Page& read(std::uint32_t number);
    // The page for changing; the change is written by commit().
    Page& write(std::uint32_t number);
    // A new zeroed page after the last one.
    std::uint32_t append();

    bool changed() const;
    std::size_t changedPageCount() const;

    // Journal, write, sync, end the journal. Afterwards the transaction is empty.
    void commit();

private:
    struct Entry {
        Page current{};
        std::unique_ptr<Page> original;  // set on first write of a page that existed before
        bool dirty = false;
    };
    Entry& load(std::uint32_t number);
    void writeChangedPages();

    PageFile& file_;
    std::uint32_t pageCountBefore_;
    std::uint32_t pageCount_;
    std::map<std::uint32_t, Entry> pages_;
};

}  // namespace jet
