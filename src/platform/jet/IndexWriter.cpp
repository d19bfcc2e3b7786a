/*
 * Moves one row's entries in and out of its table's indexes, using keys built from the row's
 * values. add and update check the row first and remove builds all its keys first; then all three
 * work inside changeAll, which marks the writer interrupted if the work throws, after which no
 * tree can be reached or flushed. Trees hold their changes until flush, whereas a unique-entry
 * counter goes into the store's table definition pages as soon as a new distinct key is added.
 * Store and table are held by reference and must outlive the writer.
 */
#include "platform/jet/IndexWriter.h"

#include "platform/jet/Error.h"
#include "platform/jet/IndexKey.h"

namespace jet {
namespace {

std::string columnList(const TableDefinition& table, const RealIndex& index) {
    std::string names;
    for (const IndexColumn& ic : index.columns) {
        const Column* column = table.columnByNumber(ic.number);
        if (!names.empty()) names += ", ";
        // A number the table does not know still shows: an index over Name and a missing column 7
        // gives "Name, #7".
        names += column ? column->name : "#" + std::to_string(ic.number);
    }
    return names;
}

// The logical table definition is the first TDEF page whole, then bytes 8.. of each
// continuation page.
constexpr std::size_t kContinuationHeader = 8;

}  // namespace

void checkIndexesWritable(const TableDefinition& table, const std::string& path) {
    if (const auto reason = unwritableIndexReason(table))
        throw Error(path, "cannot change table " + table.name + ": " + *reason);
}

IndexWriter::IndexWriter(IndexPageStore& store, const TableDefinition& table)
    : store_(store),
      table_(table),
      trees_(table.realIndexes.size()),
      newDistinctKeys_(table.realIndexes.size(), 0) {
    checkIndexesWritable(table, store.path());
}

IndexWriter::~IndexWriter() = default;

void IndexWriter::requireIntact() const {
    if (interrupted_)
        throw Error(store_.path(),
                    "the index changes of table " + table_.name +
                        " were interrupted by an earlier error and cannot be completed");
}

// Builds the tree on first use, so an entry of trees_ stays null while no row has needed that
// index. Checks, additions and removals reach a tree only through here and so meet the interrupted
// check.
IndexTree& IndexWriter::tree(std::size_t i) {
    requireIntact();
    if (!trees_[i]) trees_[i] = std::make_unique<IndexTree>(store_, table_, table_.realIndexes[i]);
    return *trees_[i];
}

std::optional<std::string> IndexWriter::key(std::size_t i, const std::vector<Value>& values) const {
    return rowIndexKey(table_, table_.realIndexes[i], values, store_.path());
}

void IndexWriter::checkKey(std::size_t i, const std::vector<Value>& values,
                           std::optional<RowId> self) {
    const RealIndex& index = table_.realIndexes[i];
    // Made before the early return, so that a key that cannot be encoded is refused for indexes
    // without a unique rule too.
    const auto k = key(i, values);
    if (!k || !isUniqueIndex(table_, index) || allIndexedColumnsNull(table_, index, values)) return;
    if (tree(i).containsKey(*k, self))
        throw Error(store_.path(),
                    "cannot store the row in table " + table_.name + ": the index " +
                        indexName(table_, index) +
                        " does not allow duplicate values, and another row already has "
                        "these values of " +
                        columnList(table_, index));
}

void IndexWriter::checkInsert(const std::vector<Value>& values) {
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) checkKey(i, values, std::nullopt);
}

void IndexWriter::checkUpdate(const std::vector<Value>& before, const std::vector<Value>& after,
                              RowId id) {
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) {
        // Two missing keys compare equal as well, so an index that skips the row both before and
        // after is passed over.
        if (key(i, before) == key(i, after)) continue;
        checkKey(i, after, id);
    }
}

void IndexWriter::addKey(std::size_t i, const std::string& k, RowId id) {
    // Asked before the insertion, since afterwards the key would be found in any case and the
    // counter would never rise.
    const bool known = tree(i).containsKey(k);
    if (tree(i).insert(k, id) && !known) {
        ++newDistinctKeys_[i];
        writeUniqueEntryCount(i);
    }
}

std::uint32_t IndexWriter::uniqueEntryCount(std::size_t i) const {
    return table_.realIndexes[i].uniqueEntryCount + newDistinctKeys_[i];
}

void IndexWriter::writeUniqueEntryCount(std::size_t i) {
    const std::uint32_t value = uniqueEntryCount(i);
    const std::size_t offset = table_.realIndexes[i].countsOffset + 4;
    // Goes byte by byte because the counter may straddle two pages. With 4096-byte pages and an
    // offset of 4094, two bytes land at 4094 and 4095 of page 0; the third has rest 0 and goes to
    // byte 8 of page 1, the fourth to byte 9.
    for (std::size_t b = 0; b < 4; ++b) {
        std::size_t pageIndex = 0;
        std::size_t inPage = offset + b;
        if (inPage >= kPageSize) {
            const std::size_t rest = inPage - kPageSize;
            pageIndex = 1 + rest / (kPageSize - kContinuationHeader);
            inPage = kContinuationHeader + rest % (kPageSize - kContinuationHeader);
        }
        if (pageIndex >= table_.tdefPages.size())
            throw Error(store_.path(), "damaged table definition of " + table_.name +
                                           ": index counters lie past its pages");
        store_.writePage(table_.tdefPages[pageIndex])[inPage] =
            static_cast<std::uint8_t>((value >> (8 * b)) & 0xFF);
    }
}

void IndexWriter::removeKey(std::size_t i, const std::string& k, RowId id) {
    if (!tree(i).remove(k, id))
        throw Error(store_.path(),
                    "the index " + indexName(table_, table_.realIndexes[i]) + " of table " +
                        table_.name + " has no entry for the row at page " +
                        std::to_string(id.page) + " row " + std::to_string(id.row) +
                        ": the file's indexes do not match its rows (Access's Compact and "
                        "Repair rebuilds them)");
}

void IndexWriter::add(const std::vector<Value>& values, RowId id) {
    // Stays outside changeAll, so a refused row leaves the writer usable for the next one.
    checkInsert(values);
    changeAll([&] {
        for (std::size_t i = 0; i < table_.realIndexes.size(); ++i)
            if (const auto k = key(i, values)) addKey(i, *k, id);
    });
}

template <typename Change>
void IndexWriter::changeAll(Change change) {
    try {
        change();
    } catch (...) {
        // The trees' decoded pages may hold half of the change, and the store lacks every
        // change since the last flush: neither may be written any more.
        for (auto& t : trees_) t.reset();
        interrupted_ = true;
        throw;
    }
}

void IndexWriter::update(const std::vector<Value>& before, const std::vector<Value>& after,
                         RowId id) {
    checkUpdate(before, after, id);
    changeAll([&] {
        for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) {
            const auto old = key(i, before);
            const auto now = key(i, after);
            if (old == now) continue;
            // Either side may be missing: in an index that ignores nulls, a row whose indexed
            // columns turn from all null to a value only gains an entry.
            if (old) removeKey(i, *old, id);
            if (now) addKey(i, *now, id);
        }
    });
}

void IndexWriter::remove(const std::vector<Value>& values, RowId id) {
    // Every key first, so that a row whose key cannot be made changes nothing.
    std::vector<std::optional<std::string>> keys;
    for (std::size_t i = 0; i < table_.realIndexes.size(); ++i) keys.push_back(key(i, values));
    changeAll([&] {
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i]) removeKey(i, *keys[i], id);
    });
}

void IndexWriter::flush() {
    requireIntact();
    for (auto& t : trees_)
        if (t) t->flush();
}

}  // namespace jet
