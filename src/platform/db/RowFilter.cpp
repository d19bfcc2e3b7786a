#include "platform/db/RowFilter.h"

#include "platform/db/ColumnLookup.h"
#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"
#include "platform/db/NumberKind.h"
#include "platform/db/NumericValue.h"

#include <map>

namespace db {
namespace {

// Terms "column = n" on one column from this many on are merged into a set lookup.
constexpr std::size_t kSetThreshold = 4;

}  // namespace

RowFilter RowFilter::compile(const sql::Condition& condition, const jet::TableDefinition& table) {
    RowFilter filter;
    filter.root_ = filter.bind(condition, table);
    return filter;
}

RowFilter::Node RowFilter::bind(const sql::Condition& condition,
                                const jet::TableDefinition& table) {
    Node node;
    switch (condition.kind) {
    case sql::Condition::Kind::And:
    case sql::Condition::Kind::Or:
        node.kind = condition.kind == sql::Condition::Kind::And ? Kind::And : Kind::Or;
        node.operands.reserve(condition.operands.size());
        for (const sql::Condition& operand : condition.operands)
            node.operands.push_back(bind(operand, table));
        if (node.kind == Kind::Or) gatherEqualities(node);
        return node;
    case sql::Condition::Kind::IsNull:
    case sql::Condition::Kind::IsNotNull:
        node.kind = condition.kind == sql::Condition::Kind::IsNull ? Kind::IsNull : Kind::IsNotNull;
        node.column = findColumn(table, condition.column);
        return node;
    case sql::Condition::Kind::Equals:
        node.kind = Kind::Equals;
        node.column = findColumn(table, condition.column);
        node.type = table.columns[node.column].type();
        if (numberKindOf(node.type) == NumberKind::None) {
            throw DbError(QString::fromLatin1(kNoNumbers)
                              .arg(condition.column.name)
                              .arg(condition.column.position)
                              .toStdString());
        }
        node.value = condition.value;
        return node;
    }
    return node;
}

// Replaces the "column = n" operands of an Or node that share a column, when there are
// enough of them, by one InSet operand per column. Order of operands does not matter for
// an Or: evaluation has no side effects.
void RowFilter::gatherEqualities(Node& orNode) {
    std::map<int, std::vector<std::size_t>> byColumn;
    for (std::size_t i = 0; i < orNode.operands.size(); ++i) {
        if (orNode.operands[i].kind == Kind::Equals)
            byColumn[orNode.operands[i].column].push_back(i);
    }
    std::vector<bool> merged(orNode.operands.size(), false);
    std::vector<Node> sets;
    for (const auto& [column, indexes] : byColumn) {
        // Repeated numbers count towards the threshold: a = 1, a = 2, a = 2 and a = 5 are four
        // terms but give a set of three values. With b = 7 in the same Or, the result is one InSet
        // on a followed by b = 7.
        if (indexes.size() < kSetThreshold) continue;
        std::unordered_set<std::int64_t> values;
        values.reserve(indexes.size());
        for (std::size_t i : indexes) {
            values.insert(orNode.operands[i].value);
            merged[i] = true;
        }
        Node set;
        set.kind = Kind::InSet;
        set.column = column;
        set.type = orNode.operands[indexes.front()].type;
        // The index is the size before the push, so the first set gets 0. Taking it after
        // push_back() would point one past the set.
        set.value = static_cast<std::int64_t>(sets_.size());
        sets_.push_back(std::move(values));
        sets.push_back(std::move(set));
    }
    // With no group large enough, the operands stay untouched and in their written order.
    if (sets.empty()) return;
    std::vector<Node> kept = std::move(sets);
    for (std::size_t i = 0; i < orNode.operands.size(); ++i) {
        if (!merged[i]) kept.push_back(std::move(orNode.operands[i]));
    }
    orNode.operands = std::move(kept);
}

bool RowFilter::matches(const jet::Value* row) const { return evaluate(root_, row); }

bool RowFilter::evaluate(const Node& node, const jet::Value* row) const {
    switch (node.kind) {
    case Kind::And:
        for (const Node& operand : node.operands) {
            if (!evaluate(operand, row)) return false;
        }
        // An And without operands holds for every row; a default Node is such an And.
        return true;
    case Kind::Or:
        for (const Node& operand : node.operands) {
            if (evaluate(operand, row)) return true;
        }
        return false;
    case Kind::IsNull: return row[node.column].isNull();
    case Kind::IsNotNull: return !row[node.column].isNull();
    case Kind::Equals: {
        const auto number = wholeNumber(row[node.column], node.type);
        // An empty number, from a null or a fraction, fails before it is dereferenced. True reads
        // as -1, so it matches "= -1" but not "= 1".
        return number && *number == node.value;
    }
    case Kind::InSet: {
        const auto number = wholeNumber(row[node.column], node.type);
        return number && sets_[static_cast<std::size_t>(node.value)].contains(*number);
    }
    }
    return false;
}

}  // namespace db
