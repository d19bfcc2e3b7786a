#include "platform/db/RowOrder.h"

#include "platform/jet/SortKey.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

namespace db {

RowOrder::RowOrder(std::vector<OrderColumn> terms) {
    terms_.reserve(terms.size());
    for (const OrderColumn& term : terms) {
        TermKeys keys;
        keys.term = term;
        keys.kind = keyKindOf(term.type);
        terms_.push_back(std::move(keys));
    }
}

RowOrder::KeyKind RowOrder::keyKindOf(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Boolean:
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
    case jet::ColumnType::Currency:
        return KeyKind::Integer;
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
    case jet::ColumnType::DateTime:
    case jet::ColumnType::Numeric:
        return KeyKind::Real;
    default:
        return KeyKind::Bytes;
    }
}

void RowOrder::addKey(TermKeys& keys, const jet::Value& value) {
    keys.nulls.push_back(value.isNull());
    switch (keys.kind) {
    case KeyKind::Integer:
        // Access stores True as -1, so True sorts before False ascending.
        keys.integers.push_back(value.isBool()  ? (value.asBool() ? -1 : 0)
                                : value.isInt() ? value.asInt()
                                                : 0);
        return;
    case KeyKind::Real:
        keys.reals.push_back(value.isDouble() ? value.asDouble()
                             : value.isInt()  ? static_cast<double>(value.asInt())
                             : value.isText() ? std::strtod(value.asText().c_str(), nullptr)
                                              : 0.0);
        return;
    case KeyKind::Bytes:
        if (value.isText() && (keys.term.type == jet::ColumnType::Text ||
                               keys.term.type == jet::ColumnType::Memo)) {
            keys.bytes.push_back(jet::textOrderingKey(value.asText()));
        } else if (value.isText()) {
            keys.bytes.push_back(value.asText());
        } else if (value.isBytes()) {
            keys.bytes.emplace_back(value.asBytes().begin(), value.asBytes().end());
        } else {
            keys.bytes.emplace_back();
        }
        return;
    }
}

void RowOrder::addRow(const jet::Value* row) {
    for (TermKeys& keys : terms_)
        addKey(keys, row[keys.term.column]);
    ++rowCount_;
}

// Ascending comparison of rows a and b on one term: negative, zero or positive.
int RowOrder::compare(const TermKeys& keys, int a, int b) {
    const bool nullA = keys.nulls[a];
    const bool nullB = keys.nulls[b];
    if (nullA || nullB)
        return int(nullB) - int(nullA);
    switch (keys.kind) {
    case KeyKind::Integer:
        return (keys.integers[a] > keys.integers[b]) - (keys.integers[a] < keys.integers[b]);
    case KeyKind::Real:
        return (keys.reals[a] > keys.reals[b]) - (keys.reals[a] < keys.reals[b]);
    case KeyKind::Bytes:
        return keys.bytes[a].compare(keys.bytes[b]);
    }
    return 0;
}

std::vector<int> RowOrder::sortedPositions() const {
    std::vector<int> positions(static_cast<std::size_t>(rowCount_));
    std::iota(positions.begin(), positions.end(), 0);
    if (terms_.empty())
        return positions;
    std::stable_sort(positions.begin(), positions.end(), [this](int a, int b) {
        for (const TermKeys& keys : terms_) {
            const int order = compare(keys, a, b);
            if (order != 0)
                return keys.term.descending ? order > 0 : order < 0;
        }
        return false;
    });
    return positions;
}

}  // namespace db
