#include "mail/Placeholders.h"

#include <gtest/gtest.h>

#include <QVector>

namespace {

// A clock that answers from a list, one entry per read, and counts the reads.
struct ScriptedClock {
    QVector<QDateTime> readings;
    int reads = 0;
    mail::Clock clock() {
        return [this] { return readings.at(qMin(reads++, int(readings.size()) - 1)); };
    }
};

const QDateTime kMorning(QDate(2026, 3, 4), QTime(9, 7, 5));
const mail::DateTimeSeparators kSlashColon;  // "/" and ":"

struct FillCase {
    const char* name;
    QString body;
    QString fullName;
    QString expected;
};

class FillPlaceholdersTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillPlaceholdersTest, FillsTheBodyForOneRecipient) {
    const FillCase& c = GetParam();
    ScriptedClock clock{{kMorning}};
    EXPECT_EQ(mail::FillPlaceholders(c.body, c.fullName, clock.clock(), kSlashColon), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillPlaceholdersTest,
    ::testing::Values(
        FillCase{"NameTwice", "Dear [FULLNAME], yes [FULLNAME].", "Ann Lee",
                 "Dear Ann Lee, yes Ann Lee."},
        FillCase{"DateOnly", "Sent [DATE]", "Ann", "Sent 04/03/2026"},
        FillCase{"TimeWithLeadingZeros", "at [TIME]", "Ann", "at 09:07:05"},
        FillCase{"AllThree", "[FULLNAME] [DATE] [TIME]", "Bo", "Bo 04/03/2026 09:07:05"},
        FillCase{"LowerCaseAndBlanksArePlainText", "[fullname] [ DATE ] [Time]", "Bo",
                 "[fullname] [ DATE ] [Time]"},
        FillCase{"NameHoldingDateGetsTheDate", "Hi [FULLNAME]", "Eve [DATE] [TIME]",
                 "Hi Eve 04/03/2026 09:07:05"},
        FillCase{"NameHoldingTheNamePlaceholderIsNotReplacedAgain", "[FULLNAME]!", "X[FULLNAME]Y",
                 "X[FULLNAME]Y!"},
        FillCase{"EmptyNameRemovesThePlaceholder", "a[FULLNAME]b", "", "ab"},
        FillCase{"LineBreaksStay", "Hi [FULLNAME]\r\n\r\n.\nBye\r", "Al", "Hi Al\r\n\r\n.\nBye\r"},
        FillCase{"NoPlaceholders", "Plain text [X]", "Al", "Plain text [X]"},
        FillCase{"OverlappingBrackets", "[[DATE]]", "Al", "[04/03/2026]"},
        FillCase{"EmptyBody", "", "Al", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FillPlaceholders, ReadsTheClockForTheDateFirstThenForTheTime) {
    // The first reading is just before midnight, the second just after: the date comes from
    // the first, the time from the second.
    ScriptedClock clock{{QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                         QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0))}};
    EXPECT_EQ(mail::FillPlaceholders("[DATE] [TIME]", "", clock.clock(), kSlashColon),
              "31/12/2026 00:00:00");
    EXPECT_EQ(clock.reads, 2);
}

TEST(FillPlaceholders, EachCallReadsTheClockAgain) {
    ScriptedClock clock{{QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)),
                         QDateTime(QDate(2026, 1, 2), QTime(10, 0, 0)),
                         QDateTime(QDate(2026, 1, 3), QTime(0, 0, 1)),
                         QDateTime(QDate(2026, 1, 3), QTime(0, 0, 1))}};
    const mail::Clock c = clock.clock();
    EXPECT_EQ(mail::FillPlaceholders("[DATE] [TIME]", "", c, kSlashColon), "02/01/2026 10:00:00");
    EXPECT_EQ(mail::FillPlaceholders("[DATE] [TIME]", "", c, kSlashColon), "03/01/2026 00:00:01");
}

TEST(FillPlaceholders, UsesTheGivenSeparators) {
    ScriptedClock clock{{kMorning}};
    EXPECT_EQ(mail::FillPlaceholders("[DATE] [TIME]", "", clock.clock(), {".", "."}),
              "04.03.2026 09.07.05");
}

struct SeparatorCase {
    const char* locale;
    const char* date;
    const char* time;
};

class SeparatorsOfLocale : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorsOfLocale, ComeFromTheShortFormats) {
    const SeparatorCase& c = GetParam();
    const mail::DateTimeSeparators s = mail::SeparatorsOf(QLocale(QString::fromLatin1(c.locale)));
    EXPECT_EQ(s.date, QString::fromLatin1(c.date));
    EXPECT_EQ(s.time, QString::fromLatin1(c.time));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, SeparatorsOfLocale,
    ::testing::Values(SeparatorCase{"C", "/", ":"}, SeparatorCase{"en_US", "/", ":"},
                      SeparatorCase{"en_GB", "/", ":"}, SeparatorCase{"de_DE", ".", ":"},
                      SeparatorCase{"nl_NL", "-", ":"}, SeparatorCase{"fi_FI", ".", "."}),
    [](const auto& info) { return std::string(info.param.locale); });

}  // namespace
