/*
 * Walks each index tree of a table from its root page and compares what it finds with the table's
 * rows. One checker handles one index: the walk comes first and gathers pages by level, sibling
 * links and leaf entries in tree order, and the later checks work on that collection without
 * reading pages again. A page that cannot be decoded becomes a sentence in the result, so the rest
 * of the tree is still checked. The rows are read once and shared by reference among the checkers
 * of all the table's indexes.
 */
#include "platform/jet/IndexCheck.h"

#include <map>
#include <optional>
#include <set>

#include "platform/jet/ByteView.h"
#include "platform/jet/Error.h"
#include "platform/jet/IndexKey.h"
#include "platform/jet/IndexPage.h"
#include "platform/jet/UsageMap.h"

namespace jet {
namespace {

constexpr std::size_t kProblemsShown = 10;
constexpr int kMaxDepth = 16;

std::string where(RowId id) {
    return "page " + std::to_string(id.page) + " row " + std::to_string(id.row);
}

// Offset just past the last entry, from the entry-end bitmap.
std::size_t entryBytesEnd(const Page& page) {
    // Scans from the highest bit down, so the first set bit found is the end of the last entry:
    // byte 4 with bit 5 set means offset 37. A page without entries has no bit set and gives 0.
    for (std::size_t bit = IndexPage::kBitmapSize * 8; bit-- > 0;)
        if (page[IndexPage::kBitmapOffset + bit / 8] & (1u << (bit % 8))) return bit;
    return 0;
}

class IndexChecker {
public:
    // Keeps references only, so the database, table, index and rows must outlive the checker.
    IndexChecker(Database& db, const TableDefinition& table, const RealIndex& index,
                 const std::vector<Row>& rows)
        : db_(db), table_(table), index_(index), rows_(rows), name_(indexName(table, index)) {}

    // The order matters: the walk consults the usage map for each page it decodes, and the three
    // checks after it need the levels, links and entries that it fills in.
    std::vector<std::string> run() {
        loadUsageMap();
        walk(index_.rootPage, 0, true);
        checkLevels();
        checkOrder();
        checkAgainstRows();
        if (problems_.size() > kProblemsShown) {
            // Counted before the list is cut. With 13 problems the first 10 stay and an eleventh
            // line says "3 more problems".
            const std::size_t more = problems_.size() - kProblemsShown;
            problems_.resize(kProblemsShown);
            problems_.push_back("index " + name_ + ": " + std::to_string(more) + " more problems");
        }
        return problems_;
    }

private:
    void problem(const std::string& text) { problems_.push_back("index " + name_ + ": " + text); }

    void loadUsageMap() {
        // Without a map pagesMap_ stays empty, which turns off the membership test in
        // checkPageFields(). The same holds after a failed read, which is itself reported once.
        if (!index_.pagesMap.valid()) return;
        try {
            pagesMap_ = UsageMap::read(db_.file(), index_.pagesMap);
        } catch (const Error& e) {
            problem(std::string("its usage map cannot be read: ") + e.what());
        }
    }

    // Visits the subtree under a page, children from left to right, and returns its last leaf
    // entry so that the parent can compare its own entry with it. Returns nullopt when there is
    // nothing to compare: a bad link, an undecodable page or an empty one.
    std::optional<IndexEntry> walk(std::uint32_t number, int depth, bool isRoot) {
        if (depth > kMaxDepth) {
            problem("the tree is deeper than " + std::to_string(kMaxDepth) +
                    " levels (its links loop)");
            return std::nullopt;
        }
        if (number == 0 || number >= db_.file().pageCount()) {
            problem("a link names page " + std::to_string(number) + ", which is not in the file");
            return std::nullopt;
        }
        // Marked before descending, so a link back to an ancestor or into a subtree already walked
        // ends here, and no page adds its entries twice.
        if (!visited_.insert(number).second) {
            problem("page " + std::to_string(number) + " is reached twice");
            return std::nullopt;
        }
        Page raw{};
        db_.file().read(number, raw);
        IndexPage page;
        try {
            page = IndexPage::decode(raw, number, db_.path());
        } catch (const Error& e) {
            // The page is not added to its level, so checkLevels() may also report the neighbours
            // that still link to it.
            problem(e.what());
            return std::nullopt;
        }
        checkPageFields(number, raw, page, isRoot);
        if (levels_.size() <= static_cast<std::size_t>(depth))
            levels_.resize(static_cast<std::size_t>(depth) + 1);
        // Parents are visited before children and children from left to right, so each level's
        // list comes out in tree order, which checkLevels() relies on.
        levels_[static_cast<std::size_t>(depth)].push_back(number);
        links_[number] = {page.prev, page.next};
        if (page.leaf) {
            leafDepths_.insert(depth);
            entries_.insert(entries_.end(), page.entries.begin(), page.entries.end());
            if (page.entries.empty()) {
                // An empty leaf is accepted only as the root, the form of an index without
                // entries.
                if (!isRoot) problem("leaf page " + std::to_string(number) + " is empty");
                return std::nullopt;
            }
            return page.entries.back();
        }
        return walkChildren(number, page, depth);
    }

    std::optional<IndexEntry> walkChildren(std::uint32_t number, const IndexPage& page, int depth) {
        if (page.entries.empty() && page.tail == 0) {
            problem("node page " + std::to_string(number) + " has no children");
            return std::nullopt;
        }
        if (page.entries.size() >= 2 && page.tail == 0)
            problem("node page " + std::to_string(number) +
                    " has several children but no tail child");
        std::optional<IndexEntry> last;
        for (const IndexEntry& entry : page.entries) {
            last = walk(entry.child, depth + 1, false);
            // compareEntries() looks at key and row but not at the child link, so a node entry
            // equals the leaf entry it repeats.
            if (last && compareEntries(*last, entry) != 0)
                problem("node page " + std::to_string(number) + " holds an entry for child " +
                        std::to_string(entry.child) +
                        " that differs from the last entry below that child");
        }
        // The tail child has no entry in the node to compare with. Being the rightmost child, it
        // supplies the last entry of the whole subtree.
        if (page.tail != 0) last = walk(page.tail, depth + 1, false);
        return last;
    }

    void checkPageFields(std::uint32_t number, const Page& raw, const IndexPage& page,
                         bool isRoot) {
        const std::string at = "page " + std::to_string(number);
        if (page.owner != table_.firstPage())
            problem(at + " names table definition page " + std::to_string(page.owner) +
                    " as its owner");
        // Cannot wrap below zero: decode() has already refused a page whose bitmap has a bit
        // beyond kMaxEntryBytes.
        const std::size_t expectedFree = IndexPage::kMaxEntryBytes - entryBytesEnd(raw);
        if (le16(&raw[2]) != expectedFree)
            problem(at + " records " + std::to_string(le16(&raw[2])) +
                    " free bytes, its entries leave " + std::to_string(expectedFree));
        if (isRoot && (page.prev != 0 || page.next != 0))
            problem("the root " + at + " has siblings");
        if (pagesMap_ && !pagesMap_->contains(number))
            problem(at + " is not in the index's usage map");
    }

    void checkLevels() {
        if (leafDepths_.size() > 1) problem("its leaves are not all on the same level");
        for (const std::vector<std::uint32_t>& level : levels_) {
            for (std::size_t k = 0; k < level.size(); ++k) {
                const auto [prev, next] = links_[level[k]];
                // On a level of pages 5, 9, 12, page 9 must link to 5 and 12, while 5 has 0 as
                // previous and 12 has 0 as next.
                const std::uint32_t wantPrev = k == 0 ? 0 : level[k - 1];
                const std::uint32_t wantNext = k + 1 == level.size() ? 0 : level[k + 1];
                if (prev != wantPrev || next != wantNext)
                    problem("page " + std::to_string(level[k]) + " links to " +
                            std::to_string(prev) + " / " + std::to_string(next) +
                            " as previous / next page, its level gives " +
                            std::to_string(wantPrev) + " / " + std::to_string(wantNext));
            }
        }
    }

    void checkOrder() {
        // Comparing neighbours is enough for the whole list. Equality counts as a problem too,
        // since it means the same key and row twice.
        for (std::size_t i = 1; i < entries_.size(); ++i)
            if (compareEntries(entries_[i - 1], entries_[i]) >= 0)
                problem("the entries for " + where(entries_[i - 1].row) + " and " +
                        where(entries_[i].row) + " are out of order");
    }

    void checkAgainstRows() {
        // The verdict covers the whole table: one index that cannot be written turns off the key
        // comparison for all its indexes, while missing and surplus entries are still found.
        const bool encodable = !unwritableIndexReason(table_);
        struct Expected {
            std::optional<std::string> key;  // nullopt: the key cannot be made here
            bool allNull = false;
            bool seen = false;
        };
        std::map<RowId, Expected> expected;
        for (const Row& row : rows_) {
            Expected e;
            e.allNull = allIndexedColumnsNull(table_, index_, row.values);
            if (e.allNull && ignoresNulls(index_)) continue;
            if (encodable) {
                try {
                    e.key = rowIndexKey(table_, index_, row.values, db_.path());
                } catch (const Error&) {
                    // The row stays expected without a key: it must still have an entry, but the
                    // bytes of that entry are not compared.
                    e.key.reset();
                }
            }
            expected.emplace(row.id, std::move(e));
        }
        const bool unique = isUniqueIndex(table_, index_);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const IndexEntry& entry = entries_[i];
            const auto found = expected.find(entry.row);
            if (found == expected.end()) {
                problem("the entry for " + where(entry.row) +
                        " points at no live row of the table (or at one it should leave out)");
                continue;
            }
            if (found->second.seen)
                problem("the row at " + where(entry.row) + " has more than one entry");
            found->second.seen = true;
            if (found->second.key && *found->second.key != entry.key)
                problem("the entry for the row at " + where(entry.row) +
                        " does not hold the key of the row's values");
            // Equal keys are neighbours in a sorted list, so looking back one entry is enough.
            if (unique && i > 0 && entries_[i - 1].key == entry.key && !found->second.allNull)
                problem("the unique index holds the same key for the rows at " +
                        where(entries_[i - 1].row) + " and " + where(entry.row));
        }
        for (const auto& [id, e] : expected)
            if (!e.seen) problem("the row at " + where(id) + " has no entry");
    }

    Database& db_;
    const TableDefinition& table_;
    const RealIndex& index_;
    const std::vector<Row>& rows_;
    std::string name_;
    std::vector<std::string> problems_;
    // Empty when the index has no valid map or the map could not be read.
    std::optional<UsageMap> pagesMap_;
    std::set<std::uint32_t> visited_;
    std::set<int> leafDepths_;
    std::vector<std::vector<std::uint32_t>> levels_;
    // Page number to its stored previous and next page.
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> links_;
    // Leaf entries only, in tree order.
    std::vector<IndexEntry> entries_;
};

}  // namespace

std::vector<std::string> checkIndexes(Database& db, const TableDefinition& table) {
    // A table without indexes is not read at all. An error while reading the rows goes to the
    // caller.
    const std::vector<Row> rows =
        table.realIndexes.empty() ? std::vector<Row>{} : db.readRows(table);
    std::vector<std::string> problems;
    for (const RealIndex& index : table.realIndexes) {
        std::vector<std::string> found = IndexChecker(db, table, index, rows).run();
        problems.insert(problems.end(), found.begin(), found.end());
    }
    return problems;
}

}  // namespace jet
