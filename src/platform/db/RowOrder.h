#pragma once

#include "platform/jet/ColumnType.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <string>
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
// Keys are computed once per row and term before sorting, so a comparison costs no
// conversion.
class RowOrder {
public:
    explicit RowOrder(std::vector<OrderColumn> terms);

    // Adds the keys of the next row (whole table row, one value per table column).
    void addRow(const jet::Value* row);

    // Positions 0..rowCount-1 of the added rows, in sorted order.
    std::vector<int> sortedPositions() const;

private:
    enum class KeyKind { Integer, Real, Bytes };
    struct TermKeys {
        OrderColumn term;
        KeyKind kind = KeyKind::Bytes;
        std::vector<bool> nulls;
        std::vector<std::int64_t> integers;
        std::vector<double> reals;
        std::vector<std::string> bytes;
    };

    static KeyKind keyKindOf(jet::ColumnType type);
    static void addKey(TermKeys& keys, const jet::Value& value);
    static int compare(const TermKeys& keys, int a, int b);

    std::vector<TermKeys> terms_;
    int rowCount_ = 0;
};

}  // namespace db
