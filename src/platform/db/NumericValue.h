#pragma once

#include "platform/jet/ColumnType.h"
#include "platform/jet/Value.h"

#include <cstdint>
#include <optional>

namespace db {

// The value of a number column as a whole number, for comparison with an integer literal.
// Empty for null and for values with a fraction (they equal no whole number). Booleans
// count as Access stores them: True -1, False 0. Currency is scaled back from
// ten-thousandths; Numeric is read from its decimal text.
std::optional<std::int64_t> wholeNumber(const jet::Value& value, jet::ColumnType type);

}  // namespace db
