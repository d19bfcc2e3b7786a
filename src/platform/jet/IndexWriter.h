#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/jet/IndexPageStore.h"
#include "platform/jet/IndexTree.h"
#include "platform/jet/RowId.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

namespace jet {

// Keeps every index of one table in step with its rows inside one commit: the table writer
// calls check* for a row before it changes any page, then add/update/remove with the row's
// RowId. Each call leaves its changes in the store's pages: the index pages, and the
// index's unique-entry counter in the table definition (u32 at countsOffset + 4 of the
// definition, on the TDEF page that holds it). Rows are given as their values in the
// order of table.columns (Database.h).
//
// Rules (those of Access):
//   - an index that ignores nulls has no entry for a row whose indexed columns are all null;
//   - a primary key or required index refuses a null in any of its columns;
//   - a unique index (or primary key) refuses a key it already holds for another row,
//     except when all its columns are null; text keys fold case, so "Smith" and "SMITH"
//     collide;
//   - each new distinct key adds one to the index's unique-entry counter in the table
//     definition (never decreased).
// Every refusal is an Error naming the file, the table, the index and the column, thrown
// before the call changes any page (add and update check first).
class IndexWriter {
public:
    // Throws Error when the table has an index this program cannot keep exact (another
    // text sort order than General, a column type without a key writer).
    IndexWriter(IndexPageStore& store, const TableDefinition& table);
    ~IndexWriter();
    IndexWriter(const IndexWriter&) = delete;
    IndexWriter& operator=(const IndexWriter&) = delete;

    // Throws Error when the row cannot be added: a key that cannot be encoded (naming the
    // column and the character), a missing required value, a duplicate unique key.
    void checkInsert(const std::vector<Value>& values);
    // The same for changing the row `id` from `before` to `after` (its own entries do not
    // count as duplicates).
    void checkUpdate(const std::vector<Value>& before, const std::vector<Value>& after, RowId id);

    // Adds the row's entries to every index (after the checks of checkInsert).
    void add(const std::vector<Value>& values, RowId id);
    // Moves the row's entries where its keys changed.
    void update(const std::vector<Value>& before, const std::vector<Value>& after, RowId id);
    // Removes the row's entries. Throws Error when an index lacks the row's entry (the
    // file's indexes do not match its rows; Access's Compact and Repair rebuilds them).
    void remove(const std::vector<Value>& values, RowId id);

    // Writes the index pages changed since the last flush to the store, each encoded once.
    // The changes of add/update/remove stay in decoded pages until then (but for those a
    // large change writes early, IndexTree::kMaxHeldPages): call it once after the commit's
    // row changes. Throws Error when an earlier call failed part-way (its
    // decoded pages were dropped, so the commit's index changes are incomplete).
    void flush();

    // The unique-entry counter of real index i as this commit leaves it.
    std::uint32_t uniqueEntryCount(std::size_t i) const;

private:
    IndexTree& tree(std::size_t i);
    std::optional<std::string> key(std::size_t i, const std::vector<Value>& values) const;
    void checkKey(std::size_t i, const std::vector<Value>& values, std::optional<RowId> self);
    void addKey(std::size_t i, const std::string& key, RowId id);
    void removeKey(std::size_t i, const std::string& key, RowId id);
    void writeUniqueEntryCount(std::size_t i);
    // Runs change; on an exception forgets the decoded pages and refuses further work.
    template <typename Change>
    void changeAll(Change change);
    void requireIntact() const;

    IndexPageStore& store_;
    const TableDefinition& table_;
    std::vector<std::unique_ptr<IndexTree>> trees_;
    std::vector<std::uint32_t> newDistinctKeys_;
    bool interrupted_ = false;  // a change failed part-way; its pages were dropped
};

// Throws Error naming `path` and the reason when the table's indexes cannot be kept exact
// by this program; a table writer calls it before touching a table with indexes.
void checkIndexesWritable(const TableDefinition& table, const std::string& path);

}  // namespace jet
