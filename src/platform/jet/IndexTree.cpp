#include "platform/jet/IndexTree.h"

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/jet/Error.h"
#include "platform/jet/IndexKey.h"

namespace jet {
namespace {

// Deeper trees do not occur (a 3-level tree of the smallest entries already indexes
// hundreds of millions of rows); a deeper walk means the page links loop.
constexpr int kMaxDepth = 16;

std::size_t lowerBound(const std::vector<IndexEntry>& entries, const IndexEntry& target) {
    return static_cast<std::size_t>(
        std::lower_bound(entries.begin(), entries.end(), target, entryLess) - entries.begin());
}

// Position of the child to descend into for target: the first child whose last entry is
// not below target, else the last child.
std::size_t childFor(const IndexPage& node, const IndexEntry& target) {
    const std::size_t i = lowerBound(node.entries, target);
    return std::min(i, node.entries.size() - 1);
}

void setSeparator(IndexEntry& separator, const IndexEntry& last) {
    separator.key = last.key;
    separator.row = last.row;
}

}  // namespace

IndexTree::IndexTree(IndexPageStore& store, const TableDefinition& table, const RealIndex& index)
    : store_(store), table_(table), index_(index) {}

void IndexTree::fail(const std::string& reason) const {
    throw Error(store_.path(),
                "index " + indexName(table_, index_) + " of table " + table_.name + ": " + reason);
}

IndexPage& IndexTree::load(std::uint32_t number) {
    auto found = pages_.find(number);
    if (found != pages_.end()) return found->second;
    IndexPage page = IndexPage::decode(store_.readPage(number), number, store_.path());
    if (!page.leaf) {
        if (page.tail != 0) {
            // Hold the tail as the last child entry; its key is the last entry below it.
            IndexEntry tail = lastEntryBelow(page.tail, 0);
            tail.child = page.tail;
            page.entries.push_back(std::move(tail));
            page.tail = 0;
        }
        if (page.entries.empty()) fail("node page " + std::to_string(number) + " has no children");
    }
    return pages_.emplace(number, std::move(page)).first->second;
}

IndexPage& IndexTree::modify(std::uint32_t number) {
    IndexPage& page = load(number);
    dirty_.insert(number);
    layouts_.erase(number);
    return page;
}

// A page held from now on in place of whatever was held under its number.
void IndexTree::hold(std::uint32_t number, IndexPage page) {
    pages_[number] = std::move(page);
    dirty_.insert(number);
    layouts_.erase(number);
}

void IndexTree::drop(std::uint32_t number) {
    pages_.erase(number);
    dirty_.erase(number);
    layouts_.erase(number);
}

IndexTree::Layout IndexTree::layoutOf(const IndexPage& page) {
    std::span<const IndexEntry> stored(page.entries);
    if (!page.leaf && stored.size() >= 2) stored = stored.first(stored.size() - 1);
    Layout layout;
    layout.count = stored.size();
    for (const IndexEntry& entry : stored) layout.bytes += IndexPage::entryBytes(entry, page.leaf);
    layout.prefix = IndexPage::sharedPrefixLength(stored);
    return layout;
}

IndexTree::Layout IndexTree::layout(std::uint32_t number) {
    if (const auto known = layouts_.find(number); known != layouts_.end()) return known->second;
    const Layout computed = layoutOf(load(number));
    layouts_.emplace(number, computed);
    return computed;
}

bool IndexTree::fits(std::uint32_t number) {
    return layout(number).size() <= IndexPage::kMaxEntryBytes;
}

// Inserts the entry at `pos` of leaf `number`, its layout following from the one before.
void IndexTree::addToLeaf(std::uint32_t number, std::size_t pos, const IndexEntry& entry) {
    Layout grown = layout(number);
    IndexPage& leaf = modify(number);
    if (!leaf.entries.empty())
        grown.prefix =
            IndexPage::sharedPrefixWith(grown.count, grown.prefix, leaf.entries.front(), entry);
    grown.bytes += IndexPage::entryBytes(entry, true);
    ++grown.count;
    leaf.entries.insert(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos), entry);
    layouts_[number] = grown;
}

IndexEntry IndexTree::lastEntryBelow(std::uint32_t number, int depth) {
    if (depth > kMaxDepth) fail("the pages below the root loop or nest too deeply");
    if (number == 0 || number == index_.rootPage)
        fail("a node names page " + std::to_string(number) + " as its child");
    // Cached pages hold a node's tail as its last entry, so their last entry is the answer.
    if (const auto found = pages_.find(number); found != pages_.end()) {
        if (found->second.entries.empty())
            fail("page " + std::to_string(number) + " below a node is empty");
        return IndexEntry{found->second.entries.back().key, found->second.entries.back().row, 0};
    }
    const IndexPage page = IndexPage::decode(store_.readPage(number), number, store_.path());
    if (!page.leaf && page.tail != 0) return lastEntryBelow(page.tail, depth + 1);
    if (page.entries.empty()) fail("page " + std::to_string(number) + " below a node is empty");
    return IndexEntry{page.entries.back().key, page.entries.back().row, 0};
}

std::vector<IndexTree::Step> IndexTree::descend(const IndexEntry& target) {
    std::vector<Step> path{Step{index_.rootPage, 0}};
    while (!load(path.back().page).leaf) {
        if (path.size() > static_cast<std::size_t>(kMaxDepth))
            fail("the pages below the root loop or nest too deeply");
        const IndexPage& node = load(path.back().page);
        const std::size_t i = childFor(node, target);
        const std::uint32_t child = node.entries[i].child;
        if (child == 0 || child == index_.rootPage)
            fail("node page " + std::to_string(path.back().page) + " names page " +
                 std::to_string(child) + " as a child");
        path.push_back(Step{child, i});
    }
    return path;
}

void IndexTree::updateMaxUpwards(std::vector<Step>& path, std::size_t level) {
    for (std::size_t l = level; l > 0; --l) {
        const IndexEntry& last = load(path[l].page).entries.back();
        const std::uint32_t number = path[l - 1].page;
        const std::size_t i = path[l].child;
        // A node's last child of two or more lives in its header, without a key: changing
        // its key leaves the entries on disk as they were.
        const std::size_t children = load(number).entries.size();
        const std::optional<Layout> kept =
            children >= 2 && i + 1 == children ? std::optional(layout(number)) : std::nullopt;
        IndexPage& parent = modify(number);
        setSeparator(parent.entries[i], last);
        if (kept) layouts_[number] = *kept;
        if (i + 1 != parent.entries.size()) break;
    }
}

IndexPage IndexTree::onDisk(const IndexPage& page) {
    IndexPage stored = page;
    stored.tail = 0;
    if (!stored.leaf && stored.entries.size() >= 2) {
        stored.tail = stored.entries.back().child;
        stored.entries.pop_back();
    }
    return stored;
}

bool IndexTree::fitsOnDisk(std::span<const IndexEntry> entries, bool leaf) {
    // On disk a node with two or more children keeps its last child in the header (onDisk).
    if (!leaf && entries.size() >= 2) entries = entries.first(entries.size() - 1);
    return IndexPage::storedSize(entries, leaf) <= IndexPage::kMaxEntryBytes;
}

std::size_t IndexTree::chooseSplit(const IndexPage& page, bool appendedAtRightEdge) const {
    const std::size_t n = page.entries.size();
    const std::span<const IndexEntry> all(page.entries);
    auto fitsPart = [&](std::size_t from, std::size_t to) {
        return fitsOnDisk(all.subspan(from, to - from), page.leaf);
    };
    auto bothFit = [&](std::size_t k) { return fitsPart(0, k) && fitsPart(k, n); };
    if (appendedAtRightEdge && bothFit(n - 1)) return n - 1;

    std::size_t total = 0;
    for (const IndexEntry& e : page.entries) total += e.key.size();
    std::size_t k = 1;
    for (std::size_t sum = page.entries[0].key.size(); k < n - 1 && sum * 2 < total; ++k)
        sum += page.entries[k].key.size();
    while (k > 1 && !fitsPart(0, k)) --k;
    while (k < n - 1 && !fitsPart(k, n)) ++k;
    if (!bothFit(k)) throw std::logic_error("index page cannot be split");
    return k;
}

void IndexTree::nestRoot(std::vector<Step>& path) {
    IndexPage& root = modify(index_.rootPage);
    const std::uint32_t number = store_.allocateIndexPage(index_);
    IndexPage child = root;
    child.prev = 0;
    child.next = 0;
    child.owner = table_.firstPage();
    IndexEntry only = child.entries.back();
    only.child = number;
    hold(number, std::move(child));
    root.leaf = false;
    root.prev = 0;
    root.next = 0;
    root.entries.assign(1, only);
    path.insert(path.begin() + 1, Step{number, 0});
}

void IndexTree::split(std::vector<Step>& path, std::size_t level, bool appendedAtRightEdge) {
    if (level == 0) {
        nestRoot(path);
        level = 1;
    }
    const std::uint32_t left = path[level].page;
    IndexPage& page = modify(left);
    const std::size_t k = chooseSplit(page, appendedAtRightEdge && page.next == 0);
    const std::uint32_t right = store_.allocateIndexPage(index_);
    IndexPage sibling;
    sibling.leaf = page.leaf;
    sibling.owner = table_.firstPage();
    sibling.prev = left;
    sibling.next = page.next;
    sibling.entries.assign(page.entries.begin() + static_cast<std::ptrdiff_t>(k),
                           page.entries.end());
    if (page.next != 0) modify(page.next).prev = right;
    page.next = right;
    page.entries.resize(k);

    IndexPage& parent = modify(path[level - 1].page);
    const std::size_t i = path[level].child;
    IndexEntry rightEntry = parent.entries[i];
    rightEntry.child = right;
    setSeparator(parent.entries[i], page.entries.back());
    parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(i + 1), rightEntry);
    hold(right, std::move(sibling));
}

void IndexTree::splitUpwards(std::vector<Step>& path, bool appendedAtRightEdge) {
    // A level can overflow from a split below it or from a longer separator key; each
    // split adds one child to the level above, so every level is checked, bottom up.
    bool atRightEdge = appendedAtRightEdge;
    for (std::size_t l = path.size(); l-- > 0;) {
        if (fits(path[l].page)) {
            atRightEdge = false;
            continue;
        }
        const std::size_t before = path.size();
        split(path, l, atRightEdge);
        const std::size_t parentLevel = l + (path.size() - before) - 1;
        const IndexPage& parent = load(path[parentLevel].page);
        atRightEdge = atRightEdge && path[parentLevel + 1].child + 2 == parent.entries.size();
    }
}

void IndexTree::unlinkFromLevel(const IndexPage& page) {
    const std::uint32_t prev = page.prev;
    const std::uint32_t next = page.next;
    if (prev != 0) modify(prev).next = next;
    if (next != 0) modify(next).prev = prev;
}

void IndexTree::removeEmptyPage(std::vector<Step>& path, std::size_t level) {
    for (std::size_t l = level;; --l) {
        const std::uint32_t number = path[l].page;
        if (l == 0) {
            IndexPage& root = modify(number);
            root.leaf = true;
            root.entries.clear();
            root.prev = 0;
            root.next = 0;
            path.resize(1);
            return;
        }
        unlinkFromLevel(load(number));
        drop(number);
        store_.freeIndexPage(index_, number);

        IndexPage& parent = modify(path[l - 1].page);
        const std::size_t i = path[l].child;
        const bool wasLast = i + 1 == parent.entries.size();
        parent.entries.erase(parent.entries.begin() + static_cast<std::ptrdiff_t>(i));
        path.resize(l);
        if (!parent.entries.empty()) {
            if (wasLast) updateMaxUpwards(path, l - 1);
            return;
        }
    }
}

bool IndexTree::insert(const std::string& key, RowId row) {
    if (key.size() > kMaxKeyBytes)
        fail("the key of the row at page " + std::to_string(row.page) + " row " +
             std::to_string(row.row) + " is " + std::to_string(key.size()) +
             " bytes long, more than an index page can hold (" + std::to_string(kMaxKeyBytes) +
             ")");
    const IndexEntry entry{key, row, 0};
    std::vector<Step> path = descend(entry);
    const std::size_t leafLevel = path.size() - 1;
    IndexPage& leaf = load(path[leafLevel].page);
    const std::size_t pos = lowerBound(leaf.entries, entry);
    if (pos < leaf.entries.size() && compareEntries(leaf.entries[pos], entry) == 0) return false;
    addToLeaf(path[leafLevel].page, pos, entry);
    const bool last = pos + 1 == leaf.entries.size();
    if (last) updateMaxUpwards(path, leafLevel);
    splitUpwards(path, last);
    releaseLeaves();
    return true;
}

bool IndexTree::remove(const std::string& key, RowId row) {
    const IndexEntry entry{key, row, 0};
    std::vector<Step> path = descend(entry);
    const std::size_t leafLevel = path.size() - 1;
    IndexPage& leaf = load(path[leafLevel].page);
    const std::size_t pos = lowerBound(leaf.entries, entry);
    if (pos == leaf.entries.size() || compareEntries(leaf.entries[pos], entry) != 0) return false;
    modify(path[leafLevel].page);
    leaf.entries.erase(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos));
    if (leaf.entries.empty()) {
        removeEmptyPage(path, leafLevel);
    } else if (pos == leaf.entries.size()) {
        updateMaxUpwards(path, leafLevel);
    }
    splitUpwards(path, false);
    collapseRoot();
    releaseLeaves();
    return true;
}

void IndexTree::collapseRoot() {
    for (int level = 0; level < kMaxDepth; ++level) {
        if (load(index_.rootPage).leaf || load(index_.rootPage).entries.size() != 1) return;
        // The root's only child is alone on its level: its content moves up into the root.
        const std::uint32_t only = load(index_.rootPage).entries.front().child;
        const IndexPage child = load(only);
        IndexPage& root = modify(index_.rootPage);
        root.leaf = child.leaf;
        root.entries = child.entries;
        root.prev = 0;
        root.next = 0;
        drop(only);
        store_.freeIndexPage(index_, only);
    }
}

bool IndexTree::containsKey(const std::string& key, std::optional<RowId> except) {
    const IndexEntry first{key, RowId{0, 0}, 0};
    std::vector<Step> path = descend(first);
    std::uint32_t number = path.back().page;
    std::size_t pos = lowerBound(load(number).entries, first);
    std::set<std::uint32_t> visited;  // against leaf links that loop; most looks stay on one leaf
    for (;;) {
        const IndexPage& leaf = load(number);
        if (pos == leaf.entries.size()) {
            if (leaf.next == 0) return false;
            if (visited.empty()) visited.insert(number);
            number = leaf.next;
            if (!visited.insert(number).second) fail("the leaf pages loop");
            if (!load(number).leaf) fail("leaf page links to a node page");
            pos = 0;
            continue;
        }
        const IndexEntry& e = leaf.entries[pos];
        if (e.key != key) return false;
        if (!except || e.row != *except) return true;
        ++pos;
    }
}

std::vector<IndexEntry> IndexTree::entries() {
    std::vector<IndexEntry> result;
    std::set<std::uint32_t> visited;
    struct Frame {
        std::uint32_t page;
        int depth;
    };
    std::vector<Frame> stack{Frame{index_.rootPage, 0}};
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        if (frame.depth > kMaxDepth || !visited.insert(frame.page).second)
            fail("the pages below the root loop or nest too deeply");
        const IndexPage& page = load(frame.page);
        if (page.leaf) {
            result.insert(result.end(), page.entries.begin(), page.entries.end());
            continue;
        }
        for (auto it = page.entries.rbegin(); it != page.entries.rend(); ++it)
            stack.push_back(Frame{it->child, frame.depth + 1});
    }
    return result;
}

void IndexTree::releaseLeaves() {
    if (pages_.size() <= kMaxHeldPages) return;
    flush();
    // The nodes stay: every insert passes through them, and they are few.
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (!it->second.leaf) {
            ++it;
            continue;
        }
        layouts_.erase(it->first);
        it = pages_.erase(it);
    }
}

void IndexTree::flush() {
    for (const std::uint32_t number : dirty_) {
        const auto found = pages_.find(number);
        if (found == pages_.end()) continue;
        IndexPage stored = onDisk(found->second);
        stored.owner = table_.firstPage();
        stored.encode(store_.writePage(number));
    }
    dirty_.clear();
}

}  // namespace jet
