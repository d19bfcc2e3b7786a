#pragma once

#include "platform/db/RowStore.h"
#include "platform/jet/ColumnType.h"

#include <vector>

namespace db {

// One `order by` term bound to a table column.
struct OrderColumn {
    int column = -1;  // position among the table's columns
    jet::ColumnType type = jet::ColumnType::Text;
    bool descending = false;
};

// Sorts rows by `order by` terms, as Access orders them: text by its General sort-order
// key (letter case ignored, accents and punctuation where Access puts them), numbers by
// value, nulls before everything else ascending (after everything descending). Rows that
// compare equal keep their table order.
//
// The rows are sorted by the first term, then each run of rows that tie on all earlier
// terms is sorted by the next term. A term's keys are computed once per row, and only
// for rows that tie on the earlier terms: with mostly distinct full names, the e-mail
// keys of "order by fullname, email" are hardly ever needed.
class RowOrder {
public:
    explicit RowOrder(std::vector<OrderColumn> terms);

    bool empty() const { return terms_.empty(); }

    // Positions 0..rows.size()-1 of `rows`, in sorted order.
    std::vector<int> sortedPositions(const RowStore& rows) const;

private:
    std::vector<OrderColumn> terms_;
};

}  // namespace db
