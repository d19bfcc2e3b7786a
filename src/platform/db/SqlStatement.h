#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace db::sql {

// A name as written in the statement, with its 1-based position for error messages.
struct NameRef {
    QString name;
    int position = 0;
};

// A condition of the `where` clause. And/Or hold their operands flat: "a and (b and c)"
// becomes one And with three children, so a long chain of terms is a list, not a deep tree.
// Nesting depth is bounded by the parser.
struct Condition {
    enum class Kind { And, Or, IsNull, IsNotNull, Equals };
    Kind kind = Kind::And;
    NameRef column;                   // IsNull, IsNotNull, Equals
    std::int64_t value = 0;           // Equals
    std::vector<Condition> operands;  // And, Or
};

struct OrderTerm {
    NameRef column;
    bool descending = false;
};

// select <* | column, ...> from <table> [where <condition>] [order by <column [asc|desc]>, ...]
struct SelectStatement {
    bool allColumns = false;
    std::vector<NameRef> columns;  // empty when allColumns
    NameRef table;
    bool hasWhere = false;
    Condition where;
    std::vector<OrderTerm> orderBy;
};

}  // namespace db::sql
