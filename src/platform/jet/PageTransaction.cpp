#include "platform/jet/PageTransaction.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/jet/Journal.h"

namespace jet {

namespace {

std::size_t heldPagesLimit = PageTransaction::kMaxHeldPages;

off_t slotOffset(std::uint32_t slot) {
    return static_cast<off_t>(slot) * static_cast<off_t>(kPageSize);
}

}  // namespace

PageTransaction::PageTransaction(PageFile& file)
    : file_(file), pageCountBefore_(file.pageCount()), pageCount_(pageCountBefore_) {}

PageTransaction::~PageTransaction() = default;

std::unique_ptr<Page> PageTransaction::held(const Page& page) {
    ++heldPages_;
    return std::make_unique<Page>(page);
}

PageTransaction::Entry& PageTransaction::load(std::uint32_t number) {
    auto it = pages_.find(number);
    if (it != pages_.end()) {
        Entry& entry = it->second;
        if (!entry.current) {
            Page page{};
            readSpilled(entry.currentSlot, page);
            entry.current = held(page);
        }
        return entry;
    }
    if (number >= pageCount_) file_.fail("page " + std::to_string(number) + " is past the end");
    Page page{};
    file_.read(number, page);
    Entry& entry = pages_[number];
    entry.current = held(page);
    return entry;
}

const Page& PageTransaction::read(std::uint32_t number) { return *load(number).current; }

Page& PageTransaction::write(std::uint32_t number) {
    Entry& entry = load(number);
    if (!entry.dirty && number < pageCountBefore_) entry.original = held(*entry.current);
    entry.dirty = true;
    return *entry.current;
}

std::uint32_t PageTransaction::append() {
    const std::uint32_t number = pageCount_++;
    Entry& entry = pages_[number];
    entry.current = held(Page{});
    entry.dirty = true;
    return number;
}

bool PageTransaction::changed() const { return changedPageCount() > 0; }

std::size_t PageTransaction::changedPageCount() const {
    std::size_t count = 0;
    for (const auto& [number, entry] : pages_) count += entry.dirty ? 1 : 0;
    return count;
}

void PageTransaction::openSpillFile() {
    // Unnamed, so nothing is left behind whatever happens to the process; where the file
    // system cannot make unnamed files, a named one is removed at once.
    const std::string folder = folderOf(file_.path());
    spillFile_ = FileHandle(fileSystem().open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (spillFile_.valid()) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        file_.fail(std::string("cannot make a file for the changes of a large commit in ") +
                   folder + ": " + std::strerror(errno));
    }
    const std::string named = file_.path() + "-spill-" + std::to_string(::getpid());
    spillFile_ = FileHandle(
        fileSystem().open(named, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!spillFile_.valid())
        file_.fail("cannot make " + named +
                   " for the changes of a large commit: " + std::strerror(errno));
    fileSystem().unlink(named);
}

void PageTransaction::spill(std::unique_ptr<Page>& page, std::uint32_t& slot) {
    if (!page) return;
    if (!spillFile_.valid()) openSpillFile();
    if (slot == kNotSpilled) slot = spillSlots_++;
    if (const int error = writeFully(spillFile_.get(), page->data(), kPageSize, slotOffset(slot)))
        file_.fail(std::string("cannot set the changes of a large commit aside: ") +
                   std::strerror(error));
    page.reset();
}

void PageTransaction::readSpilled(std::uint32_t slot, Page& out) {
    std::size_t got = 0;
    if (const int error = readFully(spillFile_.get(), out.data(), kPageSize, slotOffset(slot), got))
        file_.fail(std::string("cannot read back the changes of a large commit: ") +
                   std::strerror(error));
    if (got != kPageSize) file_.fail("the changes of a large commit were cut short");
}

void PageTransaction::limitMemory() {
    if (heldPages_ <= heldPagesLimit) return;
    for (auto it = pages_.begin(); it != pages_.end();) {
        Entry& entry = it->second;
        if (!entry.dirty) {
            it = pages_.erase(it);  // read again from the file, which is unchanged until commit
            continue;
        }
        spill(entry.current, entry.currentSlot);
        spill(entry.original, entry.originalSlot);
        ++it;
    }
    heldPages_ = 0;
}

void PageTransaction::copyOf(const Entry& entry, bool original, Page& out) {
    const std::unique_ptr<Page>& page = original ? entry.original : entry.current;
    if (page)
        out = *page;
    else
        readSpilled(original ? entry.originalSlot : entry.currentSlot, out);
}

void PageTransaction::commit() {
    if (!changed()) return;
    std::vector<const Entry*> changedEntries;
    CommitPages commit{pageCountBefore_, pageCount_, {}, {}};
    for (const auto& [number, entry] : pages_) {
        if (!entry.dirty) continue;
        commit.pages.push_back({number, entry.hasOriginal()});
        changedEntries.push_back(&entry);
    }
    commit.bytesOf = [&](std::size_t i, bool original, Page& out) {
        copyOf(*changedEntries[i], original, out);
    };
    Journal::save(file_, commit);

    try {
        writeChangedPages();
    } catch (...) {
        // Put back what was half-written; when even that fails the journal stays for the
        // next opener.
        try {
            Journal::rollBack(file_);
        } catch (...) {}
        throw;
    }
    Journal::end(file_);
    pages_.clear();
    heldPages_ = 0;
    spillFile_.reset();
    spillSlots_ = 0;
    pageCountBefore_ = pageCount_;
}

void PageTransaction::writeChangedPages() {
    // Pages are written in ascending order, so appended pages extend the file contiguously.
    Page page{};
    for (const auto& [number, entry] : pages_) {
        if (!entry.dirty) continue;
        copyOf(entry, false, page);
        if (const int error =
                writeFully(file_.fd(), page.data(), kPageSize,
                           static_cast<off_t>(number) * static_cast<off_t>(kPageSize)))
            file_.fail(std::string("cannot write: ") + std::strerror(error));
    }
    if (fileSystem().sync(file_.fd()) != 0)
        file_.fail(std::string("cannot sync: ") + std::strerror(errno));
}

HeldPagesLimit::HeldPagesLimit(std::size_t pages) : previous_(heldPagesLimit) {
    heldPagesLimit = pages;
}

HeldPagesLimit::~HeldPagesLimit() { heldPagesLimit = previous_; }

}  // namespace jet
