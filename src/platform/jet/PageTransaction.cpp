#include "platform/jet/PageTransaction.h"

#include <cerrno>
#include <cstring>

#include "platform/jet/FileSystem.h"
#include "platform/jet/Journal.h"

namespace jet {

PageTransaction::PageTransaction(PageFile& file)
    : file_(file), pageCountBefore_(file.pageCount()), pageCount_(pageCountBefore_) {}

PageTransaction::Entry& PageTransaction::load(std::uint32_t number) {
    auto it = pages_.find(number);
    if (it != pages_.end()) return it->second;
    if (number >= pageCount_) file_.fail("page " + std::to_string(number) + " is past the end");
    Entry& entry = pages_[number];
    file_.read(number, entry.current);
    return entry;
}

const Page& PageTransaction::read(std::uint32_t number) { return load(number).current; }

Page& PageTransaction::write(std::uint32_t number) {
    Entry& entry = load(number);
    if (!entry.dirty && number < pageCountBefore_)
        entry.original = std::make_unique<Page>(entry.current);
    entry.dirty = true;
    return entry.current;
}

std::uint32_t PageTransaction::append() {
    const std::uint32_t number = pageCount_++;
    Entry& entry = pages_[number];
    entry.current.fill(0);
    entry.dirty = true;
    return number;
}

bool PageTransaction::changed() const { return changedPageCount() > 0; }

std::size_t PageTransaction::changedPageCount() const {
    std::size_t count = 0;
    for (const auto& [number, entry] : pages_) count += entry.dirty ? 1 : 0;
    return count;
}

void PageTransaction::commit() {
    if (!changed()) return;
    CommitPages commit{pageCountBefore_, pageCount_, {}};
    for (const auto& [number, entry] : pages_)
        if (entry.dirty) commit.pages.push_back({number, entry.original.get(), &entry.current});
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
    pageCountBefore_ = pageCount_;
}

void PageTransaction::writeChangedPages() {
    // Pages are written in ascending order, so appended pages extend the file contiguously.
    for (const auto& [number, entry] : pages_) {
        if (!entry.dirty) continue;
        if (const int error =
                writeFully(file_.fd(), entry.current.data(), kPageSize,
                           static_cast<off_t>(number) * static_cast<off_t>(kPageSize)))
            file_.fail(std::string("cannot write: ") + std::strerror(error));
    }
    if (fileSystem().sync(file_.fd()) != 0)
        file_.fail(std::string("cannot sync: ") + std::strerror(errno));
}

}  // namespace jet
