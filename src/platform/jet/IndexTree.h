#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/jet/IndexPage.h"
#include "platform/jet/IndexPageStore.h"
#include "platform/jet/TableDefinition.h"

namespace jet {

// The B-tree of one real index, changed inside one commit.
//
// Shape kept on disk (what Access writes and reads):
//   - the root stays on the page the table definition names; an empty index is an empty
//     leaf there; when the root overflows, its content moves to a new page below it and
//     the root becomes a node;
//   - leaves hold the entries in index order (entryLess) and form one chain through their
//     prev/next fields; node pages of one level form a chain the same way;
//   - a node lists its children in order; every child but the last is an entry carrying
//     the key and row of the last entry below that child; the last child is the node's
//     tail (header field) when the node has two or more children, otherwise its only entry;
//   - a full page splits in two (a page that took a new last entry at the right edge of
//     its level keeps all but that entry, so that ascending keys fill pages); a page left
//     empty is unlinked from its level, removed from its parent and freed; a root left with
//     a single child takes over that child's content (the tree loses a level). Pages are
//     not merged otherwise.
//
// Pages are read through the store when first needed and kept decoded, with the tail of a
// node held as its last child entry, up to kMaxHeldPages. flush() writes the changed pages
// back. Any Error leaves the store's pages for the caller to discard with the rest of the
// commit.
class IndexTree {
public:
    IndexTree(IndexPageStore& store, const TableDefinition& table, const RealIndex& index);

    // Whether an entry with exactly this key exists for a row other than `except`.
    bool containsKey(const std::string& key, std::optional<RowId> except = std::nullopt);

    // Adds the leaf entry (key, row). Returns false when the same entry is already there
    // (nothing changes). Throws Error when the entry is too long for an index page.
    bool insert(const std::string& key, RowId row);

    // Removes the leaf entry (key, row); false when it is not there.
    bool remove(const std::string& key, RowId row);

    // Every leaf entry, in order, found by walking down from the root.
    std::vector<IndexEntry> entries();

    // Writes every changed page to the store.
    void flush();

    // At most this many decoded pages are held between two calls of insert() or remove():
    // beyond it the changed pages are written to the store and the leaves forgotten, to be
    // decoded again when next needed. A commit of a million rows thus holds its index in the
    // store's encoded pages (a quarter of the decoded size) instead of decoded.
    static constexpr std::size_t kMaxHeldPages = 128;

    // Longest key accepted: two entries of this size always fit on one page, which keeps
    // every split possible.
    static constexpr std::size_t kMaxKeyBytes = IndexPage::kMaxEntryBytes / 2 - 8;

private:
    struct Step {
        std::uint32_t page;
        std::size_t child;  // position in the parent's (logical) entries of this page
    };

    IndexPage& load(std::uint32_t number);
    IndexPage& modify(std::uint32_t number);
    IndexEntry lastEntryBelow(std::uint32_t number, int depth);
    std::vector<Step> descend(const IndexEntry& target);
    void updateMaxUpwards(std::vector<Step>& path, std::size_t level);
    void splitUpwards(std::vector<Step>& path, bool appendedAtRightEdge);
    void split(std::vector<Step>& path, std::size_t level, bool appendedAtRightEdge);
    void nestRoot(std::vector<Step>& path);
    void unlinkFromLevel(const IndexPage& page);
    void removeEmptyPage(std::vector<Step>& path, std::size_t level);
    void collapseRoot();
    std::size_t chooseSplit(const IndexPage& page, bool appendedAtRightEdge) const;
    static bool fitsOnDisk(std::span<const IndexEntry> entries, bool leaf);
    static IndexPage onDisk(const IndexPage& page);
    [[noreturn]] void fail(const std::string& reason) const;

    // What a page's entries take on disk. It is kept for a page while the page is unchanged
    // (and carried through the changes that insert() makes), so that the check after each
    // new entry need not walk every entry of a full page again.
    struct Layout {
        std::size_t count = 0;   // entries stored (a node keeps its last child in its header)
        std::size_t bytes = 0;   // their bytes before the prefix is shared
        std::size_t prefix = 0;  // the prefix they share
        std::size_t size() const { return count < 2 ? bytes : bytes - prefix * (count - 1); }
    };
    static Layout layoutOf(const IndexPage& page);
    Layout layout(std::uint32_t number);
    bool fits(std::uint32_t number);
    void addToLeaf(std::uint32_t number, std::size_t pos, const IndexEntry& entry);
    void hold(std::uint32_t number, IndexPage page);
    void drop(std::uint32_t number);
    void releaseLeaves();

    IndexPageStore& store_;
    const TableDefinition& table_;
    const RealIndex& index_;
    std::map<std::uint32_t, IndexPage> pages_;
    std::set<std::uint32_t> dirty_;                      // pages to write at flush()
    std::unordered_map<std::uint32_t, Layout> layouts_;  // of unchanged pages, see Layout
};

}  // namespace jet
