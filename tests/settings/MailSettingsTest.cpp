// The mail settings cache: loading from a real database file and the refresh after a save.
#include "ScratchDatabase.h"

#include "mail/MailSettings.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScratchDatabase;
using testsupport::SetupRow;

struct Cache {
    QString SMTP, Type, Port, Username, Password, FromEmail;
    qint32 SSL;
    qint32 Loaded;
    bool operator==(const Cache&) const = default;
};

void PrintTo(const Cache& c, std::ostream* os) {
    *os << "{" << c.SMTP.toStdString() << "|" << c.Type.toStdString() << "|" << c.Port.toStdString()
        << "|" << c.Username.toStdString() << "|" << c.Password.toStdString() << "|"
        << c.FromEmail.toStdString() << "|SSL " << c.SSL << "|Loaded " << c.Loaded << "}";
}

Cache cache() {
    return {mail::MailSettings.SMTP,     mail::MailSettings.Type,     mail::MailSettings.Port,
            mail::MailSettings.Username, mail::MailSettings.Password, mail::MailSettings.FromEmail,
            mail::MailSettings.SSL,      mail::MailSettings.Loaded};
}

// Values no load can produce from the test files, so that every value left alone shows.
void fillWithLeftovers() {
    mail::MailSettings.SMTP = "stale.smtp";
    mail::MailSettings.Type = "stale type";
    mail::MailSettings.Port = "9";
    mail::MailSettings.Username = "stale user";
    mail::MailSettings.Password = "stale password";
    mail::MailSettings.FromEmail = "stale@from";
    mail::MailSettings.SSL = 42;
    mail::MailSettings.Loaded = 7;
}

const SetupRow kFirst{"smtp.first", "2525", "Simple Login", "first user", "s3cret", "me@first", 1};
const SetupRow kSecond{"smtp.second", "25", "None", "second", "other", "me@second", 0};

struct MailSettingsTest : ::testing::Test {
    ScratchDatabase file;
    db::Connection connection;
    db::Query qrSetup;

    void SetUp() override {
        fillWithLeftovers();
        connection.setConnectionString(file.connectionText());
        connection.open();
        qrSetup.setConnection(&connection);
        qrSetup.addSqlLine("select * from tblSetup");
    }
};

struct LoadCase {
    const char* name;
    QList<SetupRow> rows;
    Cache expected;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadMailSettingsTest : public MailSettingsTest,
                             public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadMailSettingsTest, CopiesTheFirstRecordAndClosesTheQuery) {
    for (const SetupRow& row : GetParam().rows) file.addSetupRow(row);

    mail::LoadMailSettings(qrSetup);
    EXPECT_EQ(cache(), GetParam().expected);
    EXPECT_FALSE(qrSetup.isOpen());

    mail::LoadMailSettings(qrSetup);
    EXPECT_EQ(cache(), GetParam().expected) << "a second load reads the same";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadMailSettingsTest,
    ::testing::Values(
        LoadCase{"EmptyTableEmptiesTheCache", {}, {"", "", "", "", "", "", 0, 0}},
        LoadCase{"AllEmptyRecordStillCounts", {SetupRow{}}, {"", "", "", "", "", "", 0, 1}},
        LoadCase{"OneRecord",
                 {kFirst},
                 {"smtp.first", "Simple Login", "2525", "first user", "s3cret", "me@first", 1, 1}},
        LoadCase{"FirstOfTwoRecordsWins",
                 {kFirst, kSecond},
                 {"smtp.first", "Simple Login", "2525", "first user", "s3cret", "me@first", 1, 1}},
        LoadCase{"SslOtherThanZeroOrOneIsCopied",
                 {SetupRow{"h", "25", "None", {}, {}, "a@b", 7}},
                 {"h", "None", "25", "", "", "a@b", 7, 1}},
        LoadCase{"NegativeSslIsCopied",
                 {SetupRow{"h", "25", "None", {}, {}, "a@b", -1}},
                 {"h", "None", "25", "", "", "a@b", -1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailSettingsTest, ATableChangedBetweenLoadsIsReadAfresh) {
    mail::LoadMailSettings(qrSetup);
    EXPECT_EQ(mail::MailSettings.Loaded, 0);
    file.addSetupRow(kSecond);
    mail::LoadMailSettings(qrSetup);
    EXPECT_EQ(cache(), (Cache{"smtp.second", "None", "25", "second", "other", "me@second", 0, 1}));
}

TEST_F(MailSettingsTest, AFailedLoadLeavesTheCacheAsItWas) {
    connection.close();
    const Cache before = cache();
    EXPECT_ANY_THROW(mail::LoadMailSettings(qrSetup));
    EXPECT_EQ(cache(), before);
}

TEST_F(MailSettingsTest, RefreshAfterSaveKeepsTheSenderOfTheLastLoad) {
    file.addSetupRow(kFirst);
    mail::LoadMailSettings(qrSetup);
    mail::MailSettings.Loaded = 0;

    qrSetup.open();
    qrSetup.setValue("SMTP", "smtp.saved");
    qrSetup.setValue("FromEmail", "changed@from");
    qrSetup.setValue("SSL", {});
    qrSetup.post();
    mail::RefreshMailSettingsFromSaved(qrSetup);

    EXPECT_EQ(cache(), (Cache{"smtp.saved", "Simple Login", "2525", "first user", "s3cret",
                              "me@first", 0, 1}));
}

}  // namespace
