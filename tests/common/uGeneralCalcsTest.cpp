/*
 * Checks three text helpers: IsValidEmail, HasOnlyAddressChars and SplitText. Addresses and splits
 * are tables whose rows run as separate parameterized tests, so one failing row does not hide the
 * others. The character check instead walks through a whole range of codes and compares the
 * answers with a written-out list.
 */
#include "common/uGeneralCalcs.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* address;  // UTF-8
    bool valid;
    // Printed with the address on failure, as it names the one rule the row is about.
    const char* why;
};

class IsValidEmailTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IsValidEmailTest, JudgesAddress) {
    const AddressCase& c = GetParam();
    EXPECT_EQ(IsValidEmail(QString::fromUtf8(c.address)), c.valid)
        << c.address << " (" << c.why << ")";
}

const AddressCase kAddresses[] = {
    {"anna@example.com", true, "ordinary address"},
    {"", false, "empty text"},
    {"anna.example.com", false, "no @"},
    {"@example.com", false, "empty local part"},
    {"anna@exa@mple.com", false, "second @ stays in the domain"},
    {"anna@example.com@", false, "trailing second @"},
    {"an..na@example.com", false, ".. in the local part"},
    {"anna@example..com", false, ".. in the domain"},
    {"anna@example.com..", false, ".. at the end"},
    {"anna.@example.com", true, "single full stop ending the local part"},
    {".anna@example.com", true, "single full stop starting the local part"},
    {"anna@a.bc", true, "four-character domain: one character, stop, two characters"},
    {"anna@.bc", false, "three-character domain"},
    {"anna@abcd", false, "domain without a full stop"},
    {"anna@.abc", false, "domain beginning with a full stop"},
    {"anna@abc.d", false, "only one character after the first full stop"},
    {"anna@ab.cd.", true, "full stop at the end after a good first one"},
    {"anna@abcd.", false, "first full stop is the last character"},
    {"anna@a.b.c", true, "later full stops are not placed"},
    {"Anna_Maria-1@Mail-9.Example_X.org", true, "capitals, digits, hyphen, underscore"},
    {" anna@example.com", false, "leading blank"},
    {"anna@example.com ", false, "trailing blank"},
    {"an na@example.com", false, "blank inside"},
    {"anna+tag@example.com", false, "plus sign"},
    {"o'brien@example.com", false, "apostrophe"},
    {"jos\xc3\xa9@example.com", false, "accented letter in the local part"},
    {"anna@exampl\xc3\xa9.com", false, "accented letter in the domain"},
    {"anna@\xe4\xbe\x8b.com", false, "character far above 127"},
    {"a@b.cd", true, "shortest plausible address"},
};

INSTANTIATE_TEST_SUITE_P(Addresses, IsValidEmailTest, ::testing::ValuesIn(kAddresses));

TEST(HasOnlyAddressChars, AcceptsExactlyTheAddressCharacters) {
    // Empty text holds no wrong character and so passes; the refusal of an empty address has to
    // come from another rule in IsValidEmail.
    EXPECT_TRUE(HasOnlyAddressChars(QString()));
    EXPECT_TRUE(HasOnlyAddressChars(QStringLiteral("az-AZ.09_")));
    // Every 7-bit character and the first 8-bit ones, against the list of address characters.
    const QString allowed =
        QStringLiteral("-.0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
    for (char16_t code = 0; code < 0x100; ++code) {
        const QString one(QChar{code});
        EXPECT_EQ(HasOnlyAddressChars(one), allowed.contains(one)) << "code " << int(code);
        // The same character in the middle of good ones catches a check that looks only at the
        // first or last character.
        EXPECT_EQ(HasOnlyAddressChars(QStringLiteral("ab") + one + QStringLiteral("cd")),
                  allowed.contains(one))
            << "code " << int(code) << " between address characters";
    }
}

struct SplitCase {
    const char* text;
    const char* delimiter;
    QStringList pieces;
};

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, CutsAtEveryDelimiter) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(SplitText(QString::fromUtf8(c.text), QString::fromUtf8(c.delimiter)), c.pieces)
        << "text \"" << c.text << "\"";
}

// Pieces number one more than the delimiters found, and empty pieces are kept. "x--y----z" cut at
// "--" has delimiters after x, after y and directly after that, which gives "x", "y", "" and "z".
// Blanks outside the delimiter stay: " a ,  b " loses only one comma and one blank.
const SplitCase kSplits[] = {
    {"a.txt, b.txt", ", ", {"a.txt", "b.txt"}},
    {"/tmp/one file.pdf", ", ", {"/tmp/one file.pdf"}},
    {"", ", ", {""}},
    {", a", ", ", {"", "a"}},
    {"a, ", ", ", {"a", ""}},
    {"a, , b", ", ", {"a", "", "b"}},
    {", ", ", ", {"", ""}},
    {"a,b, c", ", ", {"a,b", "c"}},
    {" a ,  b ", ", ", {" a ", " b "}},
    {"a, a, a", ", ", {"a", "a", "a"}},
    {"x--y----z", "--", {"x", "y", "", "z"}},
    {"\xc3\xa9t\xc3\xa9, caf\xc3\xa9", ", ", {"\xc3\xa9t\xc3\xa9", "caf\xc3\xa9"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, SplitTextTest, ::testing::ValuesIn(kSplits));

// An empty delimiter marks no place to cut, so the result is a list of one piece, not single
// characters.
TEST(SplitText, EmptyDelimiterGivesTheWholeText) {
    EXPECT_EQ(SplitText(QStringLiteral("a, b"), QString()), QStringList{QStringLiteral("a, b")});
}

}  // namespace
