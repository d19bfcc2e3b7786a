#include "platform/db/RowOrder.h"

#include "platform/db/NumberKind.h"
#include "platform/jet/SortKey.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

namespace db {
namespace {

bool isText(jet::ColumnType type) {
    return type == jet::ColumnType::Text || type == jet::ColumnType::Memo;
}

// The sort keys of one term for a run of rows: numbers for number columns, bytes compared
// unsigned for the others (the General sort-order key for text, the stored bytes
// otherwise). Byte keys live in one buffer (`bytes_`, key i at offsets_[i]..offsets_[i+1])
// so that a run costs no allocation per row.
class RunKeys {
public:
    RunKeys(const OrderColumn& term, std::size_t size)
        : term_(term), kind_(numberKindOf(term.type)) {
        nulls_.reserve(size);
        numbers_.reserve(kind_ == NumberKind::None ? 0 : size);
        offsets_.reserve(kind_ == NumberKind::None ? size + 1 : 0);
        offsets_.push_back(0);
    }

    void add(const jet::Value& value) {
        nulls_.push_back(value.isNull());
        switch (kind_) {
        case NumberKind::Whole:
            // Access stores True as -1, so True sorts before False ascending.
            numbers_.push_back({value.isBool()  ? (value.asBool() ? -1 : 0)
                                : value.isInt() ? value.asInt()
                                                : 0,
                                0.0});
            return;
        case NumberKind::Real:
            numbers_.push_back({0, value.isDouble() ? value.asDouble()
                                   : value.isInt()  ? static_cast<double>(value.asInt())
                                   : value.isText() ? std::strtod(value.asText().c_str(), nullptr)
                                                    : 0.0});
            return;
        case NumberKind::None:  // byte keys
            if (value.isText() && isText(term_.type))
                jet::appendTextOrderingKey(value.asText(), bytes_);
            else if (value.isText())
                bytes_ += value.asText();
            else if (value.isBytes())
                bytes_.append(value.asBytes().begin(), value.asBytes().end());
            offsets_.push_back(bytes_.size());
            return;
        }
    }

    // Ascending comparison of keys a and b: negative, zero or positive.
    int compare(std::size_t a, std::size_t b) const {
        if (nulls_[a] || nulls_[b]) return int(nulls_[b]) - int(nulls_[a]);
        switch (kind_) {
        case NumberKind::Whole:
            return (numbers_[a].integer > numbers_[b].integer) -
                   (numbers_[a].integer < numbers_[b].integer);
        case NumberKind::Real:
            return (numbers_[a].real > numbers_[b].real) - (numbers_[a].real < numbers_[b].real);
        case NumberKind::None: return bytesOf(a).compare(bytesOf(b));
        }
        return 0;
    }

    bool descending() const { return term_.descending; }

private:
    struct Number {
        std::int64_t integer;
        double real;
    };

    std::string_view bytesOf(std::size_t i) const {
        return std::string_view(bytes_).substr(offsets_[i], offsets_[i + 1] - offsets_[i]);
    }

    OrderColumn term_;
    NumberKind kind_;
    std::vector<bool> nulls_;
    std::vector<Number> numbers_;
    std::string bytes_;
    std::vector<std::size_t> offsets_;
};

// Sorts positions[begin, end) stably by `term` and marks in `startsRun` where rows that
// tie on this term (and the earlier ones) begin.
void sortRun(const RowStore& rows, const OrderColumn& term, std::vector<int>& positions,
             std::vector<char>& startsRun, std::size_t begin, std::size_t end) {
    const std::size_t size = end - begin;
    RunKeys keys(term, size);
    for (std::size_t i = begin; i < end; ++i) keys.add(rows.row(positions[i])[term.column]);
    std::vector<std::size_t> order(size);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int result = keys.compare(a, b);
        return keys.descending() ? result > 0 : result < 0;
    });
    std::vector<int> sorted(size);
    for (std::size_t i = 0; i < size; ++i) sorted[i] = positions[begin + order[i]];
    std::copy(sorted.begin(), sorted.end(), positions.begin() + std::ptrdiff_t(begin));
    for (std::size_t i = 1; i < size; ++i) {
        if (keys.compare(order[i - 1], order[i]) != 0) startsRun[begin + i] = 1;
    }
}

}  // namespace

RowOrder::RowOrder(std::vector<OrderColumn> terms) : terms_(std::move(terms)) {}

std::vector<int> RowOrder::sortedPositions(const RowStore& rows) const {
    const std::size_t count = static_cast<std::size_t>(rows.size());
    std::vector<int> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    // startsRun[i]: position i begins a run of rows that tie on the terms sorted so far.
    std::vector<char> startsRun(count + 1, 0);
    startsRun[0] = 1;
    startsRun[count] = 1;
    for (const OrderColumn& term : terms_) {
        std::size_t begin = 0;
        while (begin < count) {
            std::size_t end = begin + 1;
            while (!startsRun[end]) ++end;
            if (end - begin > 1) sortRun(rows, term, positions, startsRun, begin, end);
            begin = end;
        }
    }
    return positions;
}

}  // namespace db
