#pragma once

#include "platform/jet/RowId.h"
#include "platform/jet/Value.h"

#include <vector>

namespace db {

// The rows of a query's snapshot: whole table rows (one value per table column, in table
// order, as the engine read them), kept so that a later update or delete can show the
// engine what the snapshot saw.
//
// Layout: the values of all rows in one array, row after row (a "slot" is one row's run of
// columnCount values); `order_` maps a position in the snapshot to its slot, so inserting,
// removing and sorting move small integers, never values. A removed row's slot is left
// unused until the store is dropped.
class RowStore {
public:
    explicit RowStore(int columnCount = 0);

    int size() const { return static_cast<int>(order_.size()); }
    int columnCount() const { return columnCount_; }

    // Rows by position, 0 <= position < size().
    const jet::Value* row(int position) const;
    jet::Value* row(int position);
    jet::RowId rowId(int position) const;

    // Adds a row read from the table at the end. Rows must hold one value per column.
    void append(const jet::RowId& id, const std::vector<jet::Value>& values);
    // Adds a new row of nulls, not in the table, at `position` (0..size()).
    void insertNew(int position);
    // Records that the row at `position` now stands in the table at `id` with `values`.
    void store(int position, const jet::RowId& id, const std::vector<jet::Value>& values);
    void remove(int position);
    // Reorders the rows: the row at positions[i] moves to position i.
    void reorder(const std::vector<int>& positions);

private:
    std::size_t slotOf(int position) const;
    // Throws DbError unless `values` holds one value per column.
    void checkWidth(const std::vector<jet::Value>& values) const;

    int columnCount_ = 0;
    std::vector<jet::Value> values_;
    std::vector<jet::RowId> rowIds_;  // per slot
    std::vector<int> order_;          // position -> slot
};

}  // namespace db
