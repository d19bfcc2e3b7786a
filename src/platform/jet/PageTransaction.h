#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "platform/jet/FileSystem.h"
#include "platform/jet/PageFile.h"

namespace jet {

// The pages one commit reads and changes. Pages are read from the file when first asked
// for (so they are current under the commit lock) and kept until commit(); changed pages
// keep their originals for the rollback journal; pages appended at the end of the file
// need no original (rolling back cuts the file to its old length).
//
// A large commit (a list of a million clients) changes more pages than are worth holding:
// limitMemory() moves the changed pages and their originals to a spill file and forgets
// the unchanged ones, which are read again when next needed. The spill file is an unnamed
// temporary file in the database's folder, readable by its owner only, that vanishes with
// the transaction or the process; the database file is not touched before commit(), so a
// commit cut short anywhere before it leaves the file as it was.
//
// The caller holds the exclusive CommitLock from construction to commit().
class PageTransaction {
public:
    explicit PageTransaction(PageFile& file);
    ~PageTransaction();
    PageTransaction(const PageTransaction&) = delete;
    PageTransaction& operator=(const PageTransaction&) = delete;

    PageFile& file() { return file_; }
    // Pages in the file including those appended by this transaction.
    std::uint32_t pageCount() const { return pageCount_; }

    // The references returned by read() and write() stay valid until limitMemory() or
    // commit().
    const Page& read(std::uint32_t number);
    // The page for changing; the change is written by commit().
    Page& write(std::uint32_t number);
    // A new zeroed page after the last one.
    std::uint32_t append();

    bool changed() const;
    std::size_t changedPageCount() const;

    // Pages held in memory before limitMemory() sets them aside (16 MiB), unless a
    // HeldPagesLimit says otherwise.
    static constexpr std::size_t kMaxHeldPages = 4096;
    // Sets the pages aside when more than that many are held (see above). Call it only
    // between changes, where no reference from read() or write() is in use. Throws Error
    // when the spill file cannot be made or written; the database file is unchanged then.
    void limitMemory();

    // Journal, write, sync, end the journal. Afterwards the transaction is empty.
    void commit();

private:
    static constexpr std::uint32_t kNotSpilled = UINT32_MAX;
    struct Entry {
        std::unique_ptr<Page> current;            // null while set aside in the spill file
        std::unique_ptr<Page> original;           // the same; null also for a page that needs none
        std::uint32_t currentSlot = kNotSpilled;  // page slots in the spill file
        std::uint32_t originalSlot = kNotSpilled;
        bool dirty = false;
        bool hasOriginal() const { return original || originalSlot != kNotSpilled; }
    };
    Entry& load(std::uint32_t number);
    std::unique_ptr<Page> held(const Page& page);
    void spill(std::unique_ptr<Page>& page, std::uint32_t& slot);
    void readSpilled(std::uint32_t slot, Page& out);
    void openSpillFile();
    void copyOf(const Entry& entry, bool original, Page& out);
    void writeChangedPages();

    PageFile& file_;
    std::uint32_t pageCountBefore_;
    std::uint32_t pageCount_;
    std::map<std::uint32_t, Entry> pages_;
    std::size_t heldPages_ = 0;
    FileHandle spillFile_;
    std::uint32_t spillSlots_ = 0;
};

// Puts another limit in place of PageTransaction::kMaxHeldPages for its lifetime, so that
// tests can make a small commit spill. Not for use while another thread runs the engine.
class HeldPagesLimit {
public:
    explicit HeldPagesLimit(std::size_t pages);
    ~HeldPagesLimit();
    HeldPagesLimit(const HeldPagesLimit&) = delete;
    HeldPagesLimit& operator=(const HeldPagesLimit&) = delete;

private:
    std::size_t previous_;
};

}  // namespace jet
