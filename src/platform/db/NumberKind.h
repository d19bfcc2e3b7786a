#pragma once

#include "platform/jet/ColumnType.h"

namespace db {

// How the values of a column compare as numbers.
enum class NumberKind {
    Whole,  // Boolean (True -1, False 0), Byte, Integer, Long, Currency (ten-thousandths)
    Real,   // Single, Double, Date/Time (days), Numeric (decimal text)
    None,   // text, binary, GUID and unknown types
};

inline NumberKind numberKindOf(jet::ColumnType type) {
    switch (type) {
    case jet::ColumnType::Boolean:
    case jet::ColumnType::Byte:
    case jet::ColumnType::Integer:
    case jet::ColumnType::Long:
    case jet::ColumnType::Currency: return NumberKind::Whole;
    case jet::ColumnType::Single:
    case jet::ColumnType::Double:
    case jet::ColumnType::DateTime:
    case jet::ColumnType::Numeric: return NumberKind::Real;
    default: return NumberKind::None;
    }
}

}  // namespace db
