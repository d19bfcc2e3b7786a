// The order of text for `order by` and the key bytes of text index entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IndexTestSupport.h"
#include "platform/jet/SortKey.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

struct OrderCase {
    const char* a;
    const char* b;
    int expected;  // sign of compareText(a, b)
    const char* why;
};

// Access's General order: letters fold case, accents only break ties, punctuation and
// digits before letters, hyphen and apostrophe ignored except to break ties.
const OrderCase kOrderCases[] = {
    {"smith", "SMITH", 0, "case folds"},
    {"Smith", "smithe", -1, "prefix first"},
    {"apple", "Banana", -1, "letters alphabetical regardless of case"},
    {"", "a", -1, "empty text first"},
    {"", " ", 0, "trailing spaces do not count"},
    {"ab ", "ab", 0, "trailing spaces do not count"},
    {"a b", "ab", -1, "space sorts before letters"},
    {"9", "a", -1, "digits before letters"},
    {"10", "9", -1, "digits compare as characters"},
    {"#1", "1", -1, "punctuation before digits"},
    {"coop", "co-op", -1, "hyphen only breaks ties"},
    {"co-op", "cop", -1, "hyphen ignored in the main order"},
    {"Obrien", "O'Brien", -1, "apostrophe only breaks ties"},
    {"e", "\xC3\xA9", -1, "accent after the plain letter"},
    {"\xC3\xA9", "f", -1, "accented letter before the next letter"},
    {"resume", "r\xC3\xA9sum\xC3\xA9", -1, "accents break ties"},
    {"R\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", 0, "accented letters fold case"},
    {"\xC3\x84rger", "Arzt", -1, "A umlaut sorts as A"},
    {"Zoe", "\xD0\x90", -1, "Latin before Cyrillic"},
    {"\xCE\xB1", "\xD0\xB0", -1, "Greek before Cyrillic"},
    {"a", "a\xF0\x9F\x98\x80", -1, "character outside the table breaks ties only"},
    {"a\xF0\x9F\x98\x80", "a\xF0\x9F\x98\x81", -1, "such characters by code point"},
    {"a\xF0\x9F\x98\x80", "b", -1, "such characters do not move the text"},
};

TEST(TextOrder, FollowsTheGeneralSortOrder) {
    for (const OrderCase& c : kOrderCases) {
        SCOPED_TRACE(std::string(c.why) + ": \"" + c.a + "\" vs \"" + c.b + "\"");
        EXPECT_EQ(sign(jet::compareText(c.a, c.b)), c.expected);
        EXPECT_EQ(sign(jet::compareText(c.b, c.a)), -c.expected);
    }
}

TEST(TextOrder, DescendingKeysReverseTheOrder) {
    for (const OrderCase& c : kOrderCases) {
        auto ascA = jet::encodeTextKey(std::string_view(c.a));
        auto ascB = jet::encodeTextKey(std::string_view(c.b));
        if (!ascA || !ascB) continue;
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        auto descA = jet::encodeTextKey(std::string_view(c.a), jet::KeyOrder::Descending);
        auto descB = jet::encodeTextKey(std::string_view(c.b), jet::KeyOrder::Descending);
        ASSERT_TRUE(descA && descB);
        EXPECT_EQ(sign(descA->compare(*descB)), -sign(ascA->compare(*ascB)));
    }
}

TEST(TextKey, KnownKeyBytes) {
    // Entries Access wrote in testIndexPropertiesV2000.mdb and testUnicodeCompV2003.mdb.
    const std::pair<const char*, const char*> cases[] = {
        {"row10", "7f69647338360100"},
        {"lots of stuff", "7f5e646d6b076453076b6d6f53530100"},
        {"\xC3\xBCmlaut", "7f6f605e4a6f6d011300"},
        {"\xD0\x9C\xD0\xB8\xD1\x80", "7f7943793b79480100"},
        {"", "7f0100"},
    };
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        auto encoded = jet::encodeTextKey(std::string_view(text));
        ASSERT_TRUE(encoded);
        EXPECT_EQ(jetindex::hex(*encoded), key);
    }
    // Descending: flag 80, the ascending bytes after the flag inverted, then 00.
    EXPECT_EQ(jetindex::hex(*jet::encodeTextKey(std::string_view("ab"), jet::KeyOrder::Descending)),
              "80b5b3feff00");
}

TEST(TextKey, OnlyTheFirst255CodeUnitsCount) {
    const std::string base(255, 'a');
    EXPECT_EQ(jet::encodeTextKey(std::string_view(base + "zzz")),
              jet::encodeTextKey(std::string_view(base)));
    EXPECT_NE(jet::encodeTextKey(std::string_view(base.substr(1) + "z")),
              jet::encodeTextKey(std::string_view(base)));
}

TEST(TextKey, RefusesCharactersWithoutCode) {
    struct Case {
        std::string text;
        std::size_t position;
        char32_t codePoint;
    };
    const Case cases[] = {
        {"x\xF0\x9F\x98\x80", 1, 0x1F600},         // outside the Basic Multilingual Plane
        {"ab\xFF", 2, 0xFFFD},                     // invalid UTF-8
        {"a\xED\xA0\x80", 1, 0xFFFD},              // encoded surrogate
        {"\xC3\xA9\xF0\x9D\x84\x9E", 1, 0x1D11E},  // position counts characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(jet::encodeTextKey(std::string_view(c.text)));
        auto bad = jet::findUnencodableCharacter(c.text);
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->position, c.position);
        EXPECT_EQ(bad->codePoint, c.codePoint);
    }
    EXPECT_FALSE(jet::findUnencodableCharacter("\xE6\xBC\xA2\xE5\xAD\x97 \xCE\xB1"));
    // Beyond the indexed part nothing is refused.
    EXPECT_TRUE(jet::encodeTextKey(std::string_view(std::string(255, 'a') + "\xF0\x9F\x98\x80")));
}

// Ordering keys are built straight from UTF-8 into per-thread buffers that are reused from
// one text to the next; keys from UTF-16 go through no UTF-8 decoding. For every text that
// can be encoded both must give the same bytes, whatever text was keyed before.
TEST(TextOrder, Utf8KeysMatchUtf16KeysAcrossReusedBuffers) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const std::string accents = "\xC3\xA9\xC3\xA0\xC3\xBC";  // e acute, a grave, u umlaut
    const std::u16string accents16 = u"\u00E9\u00E0\u00FC";
    std::string longMixed;
    std::u16string longMixed16;
    for (int i = 0; i < 100; ++i) {
        longMixed += "a\xC3\xA9-";
        longMixed16 += u"a\u00E9-";
    }
    const Case cases[] = {
        {"", u""},
        {"Smith", u"Smith"},
        {"ab   ", u"ab   "},
        {"O'Brien-Smith", u"O'Brien-Smith"},
        {accents, accents16},
        {"\xC3\x84rger \xC3\x9F \xC3\xB8 \xC3\xA6", u"\u00C4rger \u00DF \u00F8 \u00E6"},
        {"\xC2\xA0x\xC2\xBF", u"\u00A0x\u00BF"},  // Latin-1 symbols
        {"\xC5\x93\xC4\x9F \xD0\x90\xCE\xB1 \xE6\xBC\xA2", u"\u0153\u011F \u0410\u03B1 \u6F22"},
        {"-'", u"-'"},  // no inline part
        {"a\x01"
         "b\x7F",
         u"a\u0001b\u007F"},       // control characters
        {longMixed, longMixed16},  // cut inside the text
        {std::string(254, 'a') + "\xC3\xA9\xC3\xA9", std::u16string(254, u'a') + u"\u00E9\u00E9"},
        {std::string(253, 'a') + "  b", std::u16string(253, u'a') + u"  b"},  // cut leaves spaces
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.utf8);
            const auto fromUtf16 = jet::encodeTextKey(std::u16string_view(c.utf16));
            ASSERT_TRUE(fromUtf16);
            EXPECT_EQ(jet::textOrderingKey(c.utf8), *fromUtf16);
            EXPECT_EQ(jet::encodeTextKey(std::string_view(c.utf8)), fromUtf16);
            std::string appended = "prefix";
            jet::appendTextOrderingKey(c.utf8, appended);
            EXPECT_EQ(appended, "prefix" + *fromUtf16);
        }
    }
    // A character without a code is left out of the key and then breaks ties by code point.
    const auto withoutEmoji = jet::encodeTextKey(std::u16string_view(u"a\u00E9b"));
    ASSERT_TRUE(withoutEmoji);
    EXPECT_EQ(jet::textOrderingKey("a\xF0\x9F\x98\x80\xC3\xA9"
                                   "b"),
              *withoutEmoji + std::string("\x00\x00\x61\x01\xF6\x00\x00\x00\xE9\x00\x00\x62", 12));
}

}  // namespace
