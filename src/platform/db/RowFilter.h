#pragma once

#include "platform/db/SqlStatement.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace db {

// A `where` condition bound to the columns of one table, evaluated on whole table rows
// (one jet::Value per table column, in table order).
//
// Comparisons follow SQL: a null never equals anything, so "a = 1" is false for a null a.
// With only AND and OR (no NOT) an unknown result can be taken as false at every step
// without changing the outcome.
//
// An OR of several "column = n" terms on one column becomes a single hash-set lookup, so a
// list of 50,000 ids costs one lookup per row instead of 50,000 comparisons.
class RowFilter {
public:
    // Binds `condition` to `table`. Throws DbError when a column does not exist or a
    // number is compared with a column that does not hold numbers.
    static RowFilter compile(const sql::Condition& condition, const jet::TableDefinition& table);

    bool matches(const jet::Value* row) const;

private:
    enum class Kind { And, Or, IsNull, IsNotNull, Equals, InSet };
    struct Node {
        Kind kind = Kind::And;
        int column = -1;
        jet::ColumnType type = jet::ColumnType::Long;
        std::int64_t value = 0;  // Equals: the number; InSet: index into sets_
        std::vector<Node> operands;
    };

    Node bind(const sql::Condition& condition, const jet::TableDefinition& table);
    void gatherEqualities(Node& orNode);
    bool evaluate(const Node& node, const jet::Value* row) const;

    Node root_;
    std::vector<std::unordered_set<std::int64_t>> sets_;
};

}  // namespace db
