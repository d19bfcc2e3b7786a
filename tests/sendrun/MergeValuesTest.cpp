// Placeholders beyond the three of every mailing: any column, and the first and last name.

#include "mail/MergeValues.h"
#include "mail/PersonName.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

struct NameCase {
    const char* fullName;
    const char* first;
    const char* last;
};

TEST(PersonName, TakesTheFirstAndLastWordLeavingOutTitlesAndSuffixes) {
    const NameCase cases[] = {
        {"Ann Lee", "Ann", "Lee"},
        {"Ann Mary Lee", "Ann", "Lee"},
        {"  Ann \t Lee  ", "Ann", "Lee"},
        {"Dr. Ann Lee", "Ann", "Lee"},
        {"Prof. Dr. Hans Müller", "Hans", "Müller"},
        {"dr ann lee", "ann", "lee"},
        {"MRS. Ann Lee", "Ann", "Lee"},
        {"Mr Bob Bow", "Bob", "Bow"},
        {"Ms. Cid Cole", "Cid", "Cole"},
        {"Herr Jürgen Weiß", "Jürgen", "Weiß"},
        {"Frau Dipl.-Ing. Eva Roth", "Eva", "Roth"},
        {"Mme Claire Dubois", "Claire", "Dubois"},
        {"Ludwig van Beethoven", "Ludwig", "Beethoven"},
        {"John Smith Jr.", "John", "Smith"},
        {"Ann Lee, PhD", "Ann", "Lee"},
        {"Lee, Ann", "Ann", "Lee"},
        {"van der Berg, Dr. Jan", "Jan", "van der Berg"},
        {"Madonna", "Madonna", "Madonna"},
        {"Drake", "Drake", "Drake"},  // a title only when it is the whole word
        {"Frau", "", ""},
        {"", "", ""},
    };
    for (const NameCase& c : cases) {
        const mail::PersonName name = mail::PersonNameOf(QString::fromUtf8(c.fullName));
        EXPECT_EQ(name.first, QString::fromUtf8(c.first)) << c.fullName;
        EXPECT_EQ(name.last, QString::fromUtf8(c.last)) << c.fullName;
    }
}

TEST(PersonName, TheDocumentedTitlesAreLeftOut) {
    for (const char* title : {"Dr.", "Prof.", "Mr.", "Mrs.", "Ms.", "Herr", "Frau", "Mme"}) {
        EXPECT_TRUE(mail::NameTitles().contains(QString::fromLatin1(title))) << title;
        EXPECT_EQ(mail::PersonNameOf(QString::fromLatin1(title) + " Ann Lee").first, "Ann")
            << title;
    }
}

TEST(PlaceholderNames, AColumnIsNamedAsThePickerNamesACaption) {
    EXPECT_EQ(mail::PlaceholderNameOf("Company"), "COMPANY");
    EXPECT_EQ(mail::PlaceholderNameOf("Company Name"), "COMPANYNAME");
    EXPECT_EQ(mail::PlaceholderNameOf("Straße"), QString::fromUtf8("STRAßE"));
    EXPECT_EQ(mail::PlaceholderNameOf("Title_2"), "TITLE_2");
    EXPECT_EQ(mail::PlaceholderNameOf("a]b"), "");  // cannot be written in brackets
    EXPECT_EQ(mail::PlaceholderNameOf("R&D"), "");
    EXPECT_EQ(mail::PlaceholderNameOf(" "), "");
}

TEST(PlaceholderNames, ThePickerListsTheOwnPlaceholdersThenEachOtherColumnOnce) {
    const auto choices = mail::PlaceholderChoices({"ID", "FullName", "Email", "Company", "Date",
                                                   "First Name", "Phone (work)", "Postal Code"});
    QStringList shown;
    for (const mail::PlaceholderChoice& c : choices) shown << c.caption + "=" + c.placeholder;
    EXPECT_EQ(shown,
              (QStringList{"Full Name=[FULLNAME]", "Date=[DATE]", "Time=[TIME]",
                           "First Name=[FIRSTNAME]", "Last Name=[LASTNAME]", "ID=[ID]",
                           "Email=[EMAIL]", "Company=[COMPANY]", "Postal Code=[POSTALCODE]"}));
}

const QDateTime kMorning(QDate(2026, 3, 4), QTime(9, 7, 5));

mail::MergeValues valuesFor(const QString& fullName, const QHash<QString, QString>& columns) {
    return mail::MergeValuesFor(
        fullName, mail::NamedValuesFor(fullName, columns), [] { return kMorning; },
        mail::DateTimeSeparators{});
}

struct FillCase {
    const char* name;
    QString text;
    QString expected;
};

TEST(FillMergeText, FillsColumnsAndNamesThenTheThreeOfEveryMailing) {
    const mail::MergeValues values =
        valuesFor("Dr. Ann Lee",
                  {{"COMPANY", "Lee & Co"}, {"TITLE", "[FULLNAME]"}, {"EMAIL", "ann@example.com"}});
    const FillCase cases[] = {
        {"column", "Dear [FIRSTNAME] of [COMPANY]", "Dear Ann of Lee & Co"},
        {"last name", "Dear Dr. [LASTNAME]", "Dear Dr. Lee"},
        {"any column, case as typed", "[EMAIL] [company] [Company]",
         "ann@example.com [company] [Company]"},
        {"the three as ever", "[FULLNAME] [DATE] [TIME]", "Dr. Ann Lee 04/03/2026 09:07:05"},
        {"a column value goes through the three after it", "[TITLE]", "Dr. Ann Lee"},
        {"unknown names stay", "[FULNAME] [X] [] [", "[FULNAME] [X] [] ["},
        {"brackets around", "[[COMPANY]]", "[Lee & Co]"},
    };
    for (const FillCase& c : cases)
        EXPECT_EQ(mail::FillMergeText(c.text, values, mail::FillEscape::None), c.expected)
            << c.name;
}

TEST(FillMergeText, AColumnOfTheNameWinsOverTheWordOfTheFullName) {
    const mail::MergeValues values = valuesFor("Ann Lee", {{"FIRSTNAME", "Annie"}});
    EXPECT_EQ(mail::FillMergeText("[FIRSTNAME] [LASTNAME]", values, mail::FillEscape::None),
              "Annie Lee");
}

TEST(FillMergeText, ValuesAreEscapedForWhereTheyStand) {
    const QString hostile = "<b>Eve</b> & \"Co\" 'x'\r\nBcc: eve@example.net =?utf-8?q?x?=";
    const mail::MergeValues values = valuesFor(hostile, {{"COMPANY", hostile}});
    const QString html =
        mail::FillMergeText("<p>[FULLNAME] [COMPANY]</p>", values, mail::FillEscape::Html);
    EXPECT_FALSE(html.contains("<b>"));
    EXPECT_FALSE(html.contains("\"Co\""));
    EXPECT_FALSE(html.contains("'x'"));
    EXPECT_TRUE(html.contains("&lt;b&gt;Eve&lt;/b&gt; &amp; &quot;Co&quot; &#39;x&#39;"));
    const QString url =
        mail::FillMergeText("https://example.com/?c=[COMPANY]", values, mail::FillEscape::Url);
    EXPECT_EQ(url, "https://example.com/?c=" + QUrl::toPercentEncoding(hostile));
    EXPECT_FALSE(url.contains('\n'));
    EXPECT_EQ(mail::FillMergeText("[COMPANY]", values, mail::FillEscape::None), hostile);
}

TEST(NeedsClientColumns, OnlyPlaceholdersBeyondTheThreeReadTheTable) {
    EXPECT_FALSE(mail::NeedsClientColumns({"Dear [FULLNAME], [DATE] [TIME]", "News"}));
    EXPECT_TRUE(mail::NeedsClientColumns({"Dear [FULLNAME]", "News for [COMPANY]"}));
    EXPECT_TRUE(mail::NeedsClientColumns({"Dear [FIRSTNAME]"}));  // a column FirstName would win
}

}  // namespace
