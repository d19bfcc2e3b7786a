/*
 * A row is found in two steps: the order list turns its position into a slot, and the slot times
 * the column count gives the offset of its first value. Adding a row grows all three arrays
 * together; removing and sorting change only the order list, so slot numbers stay valid.
 */
#include "platform/db/RowStore.h"

#include "platform/db/DbError.h"

#include <algorithm>

namespace db {

RowStore::RowStore(int columnCount) : columnCount_(columnCount) {}

std::size_t RowStore::slotOf(int position) const {
    return static_cast<std::size_t>(order_.at(static_cast<std::size_t>(position)));
}

const jet::Value* RowStore::row(int position) const {
    return values_.data() + slotOf(position) * static_cast<std::size_t>(columnCount_);
}

jet::Value* RowStore::row(int position) {
    return values_.data() + slotOf(position) * static_cast<std::size_t>(columnCount_);
}

jet::RowId RowStore::rowId(int position) const { return rowIds_[slotOf(position)]; }

void RowStore::checkWidth(const std::vector<jet::Value>& values) const {
    if (values.size() != static_cast<std::size_t>(columnCount_))
        throw DbError("The database returned a row that does not match its table definition");
}

void RowStore::append(const jet::RowId& id, const std::vector<jet::Value>& values) {
    checkWidth(values);
    // Slots are counted by row ids, not by size(): after three appends and one remove, size() is 2
    // but the next slot is 3.
    const int slot = static_cast<int>(rowIds_.size());
    values_.insert(values_.end(), values.begin(), values.begin() + columnCount_);
    rowIds_.push_back(id);
    order_.push_back(slot);
}

void RowStore::insertNew(int position) {
    const int slot = static_cast<int>(rowIds_.size());
    values_.resize(values_.size() + static_cast<std::size_t>(columnCount_));
    rowIds_.emplace_back();
    order_.insert(order_.begin() + position, slot);
}

void RowStore::store(int position, const jet::RowId& id, const std::vector<jet::Value>& values) {
    checkWidth(values);
    std::copy(values.begin(), values.begin() + columnCount_, row(position));
    rowIds_[slotOf(position)] = id;
}

void RowStore::remove(int position) { order_.erase(order_.begin() + position); }

// With slots 5, 7, 9 in order, positions 2, 0, 1 give 9, 5, 7. A position left out of the list
// drops its row.
void RowStore::reorder(const std::vector<int>& positions) {
    std::vector<int> reordered;
    reordered.reserve(positions.size());
    for (int position : positions) reordered.push_back(order_[static_cast<std::size_t>(position)]);
    order_ = std::move(reordered);
}

}  // namespace db
