/*
 * Checks the text, date and currency conversions of the Jet layer against fixed expectations,
 * without opening a database. One parameterized test decodes stored bytes to UTF-8, while a
 * separate loop encodes UTF-8 to UTF-16 and decodes it again. Dates are formatted, parsed and
 * formatted once more, so the two date functions are held to each other as well as to the literal
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/jet/Text.h"
#include "platform/jet/Value.h"

namespace {

struct TextCase {
    const char* what;
    // UTF-16 is little-endian here, so 0x16, 0x04 is U+0416. A leading 0xFF, 0xFE marks compressed
    // text with one byte per character, in which a 0x00 byte switches to UTF-16 and the next 0x00
    // switches back.
    std::vector<std::uint8_t> stored;
    std::string utf8;
};

class JetTextDecoding : public ::testing::TestWithParam<TextCase> {};

TEST_P(JetTextDecoding, DecodesToUtf8) {
    const TextCase& c = GetParam();
    // For the empty case data() may be null, so the decoder must not read through the pointer when
    // the size is 0.
    EXPECT_EQ(jet::decodeJetText(c.stored.data(), c.stored.size()), c.utf8) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JetTextDecoding,
    ::testing::Values(
        TextCase{"empty", {}, ""}, TextCase{"plain UTF-16", {'A', 0, 'b', 0}, "Ab"},
        TextCase{"plain UTF-16 beyond Latin-1", {0x16, 0x04, 0x3B, 0x04}, "\xD0\x96\xD0\xBB"},
        TextCase{"compressed", {0xFF, 0xFE, 'a', 'b', 'c'}, "abc"},
        TextCase{"compressed Latin-1 letter", {0xFF, 0xFE, 'x', 0xE9}, "x\xC3\xA9"},
        TextCase{"compressed marker alone", {0xFF, 0xFE}, ""},
        TextCase{"compressed, switch to UTF-16 and back",
                 {0xFF, 0xFE, 'a', 0x00, 0x16, 0x04, 0x00, 'b'},
                 "a\xD0\x96"
                 "b"},
        TextCase{
            "compressed, ending in UTF-16 mode", {0xFF, 0xFE, 'a', 0x00, 0x3B, 0x04}, "a\xD0\xBB"},
        TextCase{"surrogate pair", {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        TextCase{"surrogate pair inside compressed text",
                 {0xFF, 0xFE, 'a', 0x00, 0x3D, 0xD8, 0x01, 0xDE},
                 "a\xF0\x9F\x98\x81"},
        TextCase{"lone high surrogate", {0x3D, 0xD8, 'x', 0}, "\xEF\xBF\xBDx"},
        TextCase{"lone low surrogate", {0x00, 0xDE}, "\xEF\xBF\xBD"},
        TextCase{"trailing odd byte", {'a', 0, 'b'}, "a\xEF\xBF\xBD"},
        TextCase{"odd byte in UTF-16 mode of compressed text",
                 {0xFF, 0xFE, 0x00, 'q'},
                 "\xEF\xBF\xBD"}));

TEST(JetTextEncoding, RoundTripsThroughUtf16) {
    for (const std::string text :
         {"", "Ab", "\xD0\x96\xD0\xBB", "a\xF0\x9F\x98\x80z", "caf\xC3\xA9"}) {
        // The string holds raw bytes, two per UTF-16 unit, so "Ab" gives 4 bytes and its size can
        // go to the decoder as it is.
        const std::string utf16 = jet::encodeUtf16le(text);
        EXPECT_EQ(
            jet::decodeUtf16le(reinterpret_cast<const std::uint8_t*>(utf16.data()), utf16.size()),
            text);
    }
    // Invalid UTF-8 becomes U+FFFD, never dropped silently.
    EXPECT_EQ(jet::encodeUtf16le("\xC3"), std::string("\xFD\xFF", 2));
    // An encoded surrogate is not UTF-8: one U+FFFD per byte that cannot start a character.
    EXPECT_EQ(jet::encodeUtf16le("\xED\xA0\x80"), std::string("\xFD\xFF\xFD\xFF\xFD\xFF", 6));
}

struct DateCase {
    // Whole days count from 1899-12-30 and the fraction is the time of day, so 1.5 is noon one day
    // later.
    double ole;
    const char* text;
};

TEST(JetDateTime, FormatsOleDates) {
    const DateCase cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {36526.0, "2000-01-01 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},  // negative days keep a positive time of day
        {-0.5, "1899-12-30 12:00:00"},
        {39118.34166666667, "2007-02-05 08:12:00"},
        {36526.999999999, "2000-01-02 00:00:00"},  // rounds into the next day
        {2958465.0, "9999-12-31 00:00:00"},
    };
    for (const DateCase& c : cases) {
        EXPECT_EQ(jet::formatDateTime(c.ole), c.text) << c.ole;
        double back = -1;
        ASSERT_TRUE(jet::parseDateTime(c.text, back)) << c.text;
        // Texts are compared instead of doubles because several doubles share one text: -0.5 and
        // 0.5 are both noon on 1899-12-30.
        EXPECT_EQ(jet::formatDateTime(back), c.text);
    }
    EXPECT_EQ(jet::formatDateTime(1e300), "");
    EXPECT_EQ(jet::formatDateTime(2958466.0), "");  // year 10000
}

TEST(JetDateTime, RefusesWhatIsNotADate) {
    double out = 0;
    for (const char* text : {"", "2001-02-30", "2001-13-01", "2001-01-01 24:00:00", "yesterday",
                             "2001-01-01 10:00:00x"})
        EXPECT_FALSE(jet::parseDateTime(text, out)) << text;
}

TEST(JetCurrency, FormatsTenThousandths) {
    EXPECT_EQ(jet::formatCurrency(123400), "12.3400");
    EXPECT_EQ(jet::formatCurrency(-5), "-0.0005");
    EXPECT_EQ(jet::formatCurrency(0), "0.0000");
    // INT64_MIN has no positive counterpart in 64 bits, so a formatter that simply negates the
    // value would overflow.
    EXPECT_EQ(jet::formatCurrency(INT64_MIN), "-922337203685477.5808");
}

}  // namespace
