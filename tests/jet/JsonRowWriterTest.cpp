/*
 * Checks the JSON text written for one row, comparing the complete line with its braces and final
 * newline. A table of cases passes one value at a time under the key "k", and a second test covers
 * several columns and keys that need escaping.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "JsonRowWriter.h"
#include "platform/jet/ColumnType.h"

namespace {

using tessaly_db::JsonColumn;

std::uint8_t code(jet::ColumnType type) { return static_cast<std::uint8_t>(type); }

struct JsonCase {
    const char* what;
    std::uint8_t type;
    jet::Value value;
    const char* json;  // the value as it must appear after "k":
};

TEST(JsonRowWriter, WritesEachKindOfValue) {
    // The column type decides how a value is written. Currency is an integer in ten-thousandths,
    // so 35000 becomes 3.5000. Date 36526.5 is day 36526, the first of January 2000, plus half a
    // day, hence noon. Infinity has no JSON form and becomes null. Binary is Base64, padded with =
    // to a multiple of four characters.
    const JsonCase cases[] = {
        {"null", code(jet::ColumnType::Text), jet::Value(), "null"},
        {"true", code(jet::ColumnType::Boolean), jet::Value(true), "true"},
        {"false", code(jet::ColumnType::Boolean), jet::Value(false), "false"},
        {"long", code(jet::ColumnType::Long), jet::Value(std::int64_t{-2147483648LL}),
         "-2147483648"},
        {"double", code(jet::ColumnType::Double), jet::Value(444.555), "444.555"},
        {"infinity", code(jet::ColumnType::Double),
         jet::Value(std::numeric_limits<double>::infinity()), "null"},
        {"currency", code(jet::ColumnType::Currency), jet::Value(std::int64_t{35000}), "3.5000"},
        {"numeric", code(jet::ColumnType::Numeric), jet::Value("-12.50"), "-12.50"},
        {"date", code(jet::ColumnType::DateTime), jet::Value(36526.5), "\"2000-01-01 12:00:00\""},
        {"text escapes", code(jet::ColumnType::Text), jet::Value("a\"b\\c\nd\x01\xC3\xA9"),
         "\"a\\\"b\\\\c\\nd\\u0001\xC3\xA9\""},
        {"binary", code(jet::ColumnType::Binary), jet::Value(jet::Bytes{0x00, 0xFF, 0x10, 0x41}),
         "\"AP8QQQ==\""},
        {"OLE two bytes", code(jet::ColumnType::OLE), jet::Value(jet::Bytes{'h', 'i'}), "\"aGk=\""},
    };
    for (const JsonCase& c : cases) {
        std::string out;
        tessaly_db::appendJsonRow(out, {JsonColumn{"k", c.type}}, {c.value});
        EXPECT_EQ(out, std::string("{\"k\":") + c.json + "}\n") << c.what;
    }
}

TEST(JsonRowWriter, KeepsColumnOrderAndEscapesKeys) {
    std::string out;
    tessaly_db::appendJsonRow(out,
                              {JsonColumn{"Z", code(jet::ColumnType::Long)},
                               JsonColumn{"a\"b", code(jet::ColumnType::Text)}},
                              {jet::Value(std::int64_t{1}), jet::Value("x")});
    // Z stays before a, so columns are not sorted by name, and the quote inside the second key is
    // escaped as it would be in a value.
    EXPECT_EQ(out, "{\"Z\":1,\"a\\\"b\":\"x\"}\n");
}

}  // namespace
