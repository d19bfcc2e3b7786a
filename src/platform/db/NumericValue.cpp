/*
 * Finds the exact whole number in a stored value, or answers empty when there is none; nothing is
 * rounded. The stored form picks the route: Booleans and integers directly, doubles through
 * fromDouble, Numeric text through fromDecimalText.
 */
#include "platform/db/NumericValue.h"

#include <charconv>
#include <cmath>
#include <string>

namespace db {
namespace {

constexpr std::int64_t kCurrencyScale = 10000;

std::optional<std::int64_t> fromDouble(double number) {
    // 2^63 is exactly representable; anything at or past it does not fit.
    constexpr double kLimit = 9223372036854775808.0;
    // These tests must come before the cast, since casting a double outside the 64-bit range is
    // undefined. -2^63 itself fits, hence >= on the high side but < on the low side.
    if (!std::isfinite(number) || number != std::trunc(number) || number >= kLimit ||
        number < -kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

// "-123.0000" -> -123; "1.5" -> empty.
std::optional<std::int64_t> fromDecimalText(const std::string& text) {
    const std::size_t point = text.find('.');
    const std::string whole = text.substr(0, point);
    if (point != std::string::npos && text.find_first_not_of('0', point + 1) != std::string::npos)
        return std::nullopt;
    std::int64_t number = 0;
    const char* begin = whole.data();
    const char* end = whole.data() + whole.size();
    // from_chars accepts a leading '-' but not a '+'.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, number);
    // Stopping short of the end means a stray character, as in "12a".
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

}  // namespace

std::optional<std::int64_t> wholeNumber(const jet::Value& value, jet::ColumnType type) {
    if (value.isBool()) return value.asBool() ? -1 : 0;
    if (value.isInt()) {
        const std::int64_t number = value.asInt();
        if (type != jet::ColumnType::Currency) return number;
        // 15000 stands for 1.5 and gives empty; 20000 gives 2.
        if (number % kCurrencyScale != 0) return std::nullopt;
        return number / kCurrencyScale;
    }
    if (value.isDouble()) return fromDouble(value.asDouble());
    if (value.isText() && type == jet::ColumnType::Numeric) return fromDecimalText(value.asText());
    return std::nullopt;
}

}  // namespace db
