// A mailing signed in with a token, end to end: the identity server, the Microsoft-shaped
// peer, the keyring of the private session bus, a real database and the send log. The run is
// the one mailing unit both front ends use.
#include "OAuthPeers.h"
#include "ScratchDatabase.h"
#include "mail/Mailing.h"
#include "mail/OAuthAccounts.h"
#include "mail/RecipientListModel.h"
#include "mail/RecipientSelection.h"
#include "mail/SendLog.h"
#include "mail/SmtpMailTransport.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

namespace {

// Answers every question with Yes and keeps what the run shows.
class RecordingMailingFrontEnd : public mail::MailingFrontEnd {
public:
    QStringList warnings;
    QList<mail::SendRunReport> reports;
    int failureReports = 0;

    bool CheckInternetConnection() override { return true; }
    void Information(const QString& text) override { warnings.append(text); }
    void Warning(const QString& text) override { warnings.append(text); }
    void AddStatusLine(const QString&) override {}
    void ReportFailures(const QStringList&, const QStringList&) override { ++failureReports; }
    void ShowRunReport(const mail::SendRunReport& report) override { reports.append(report); }
    bool ConfirmSend(const QString&) override { return true; }
    bool StartNewLog(const QString&) override { return false; }
    mail::MailingAnswer SkipEarlierDeliveries(const QString&) override {
        return mail::MailingAnswer::No;
    }
    mail::MailingAnswer SkipPossibleDeliveries(const QString&) override {
        return mail::MailingAnswer::No;
    }
    mail::MailingAnswer OneMessagePerAddress(const QString&) override {
        return mail::MailingAnswer::No;
    }
    bool SendUnknownAsTyped(const QString&, const QString&, const QStringList&) override {
        return false;
    }
    mail::MailingAnswer SendWithEmptyValues(const QString&, const QStringList&,
                                            const QStringList&) override {
        return mail::MailingAnswer::Yes;
    }
    bool LeaveOutUnattachable(const QString&, const QStringList&) override { return false; }
};

// A tenant with SMTP AUTH turned off: the first client's sign-in is refused, the token is
// refreshed once and refused again, and the run ends there: two AUTH attempts, one refresh,
// nobody failed, every client "not tried" in the send log, the grant kept.
TEST(OAuthMailing, ATenantWithoutSmtpAuthEndsTheRunAfterTheFirstClient) {
    const QString missing = oauthtest::keyringMissing();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
    oauthtest::OAuthPeers peers;
    QString error;
    ASSERT_TRUE(peers.start(&error)) << error.toStdString();
    const QString account = "ann@tenant.test";
    mail::signInWithBrowser(mail::OAuthProvider::Microsoft, account, peers.browser());
    peers.smtp->refuseSignIns(
        "535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
        "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information.");

    const testsupport::ScratchDatabase file(
        {{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}});
    db::Connection con;
    con.setConnectionString(file.connectionText());
    con.open();
    db::Query clients(&con);
    clients.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));
    clients.open();
    QVector<mail::RecipientRow> rows;
    for (clients.first(); !clients.eof(); clients.next())
        rows.append({clients.asString("Email"), clients.asString("FullName"),
                     qint32(clients.asInteger("ID")), true});
    mail::RecipientListModel list;
    list.setRows(rows);

    mail::SmtpMailTransport transport;
    QVector<qint32> selected;
    mail::Mailing mailing;
    mailing.run.fields = {"localhost", account, "News", "Dear [FULLNAME]", {}};
    mailing.run.settings = {
        mail::kOAuthMicrosoftType, QString::number(peers.smtp->port()), account, {}, 1};
    mailing.run.mail = &transport;
    mailing.run.clients = &clients;
    mailing.run.selectedIds = &selected;
    mailing.list = &list;
    mailing.databaseFile = file.path();
    RecordingMailingFrontEnd frontEnd;
    const mail::SendRunResult result = mail::RunMailing(mailing, frontEnd);

    EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::EndedEarly);
    ASSERT_EQ(frontEnd.warnings.size(), 1);
    EXPECT_TRUE(frontEnd.warnings[0].startsWith(mail::kLoginRefusedMessage))
        << frontEnd.warnings[0].toStdString();
    EXPECT_TRUE(frontEnd.warnings[0].contains("Authenticated SMTP"));
    EXPECT_EQ(frontEnd.failureReports, 0);
    ASSERT_EQ(frontEnd.reports.size(), 1);
    EXPECT_TRUE(frontEnd.reports[0].failed.isEmpty());
    EXPECT_EQ(frontEnd.reports[0].notTried.size(), 3);
    EXPECT_EQ(peers.smtp->authAttempts().size(), 2);
    EXPECT_EQ(peers.identity->grants("refresh_token"), 1);
    EXPECT_TRUE(peers.smtp->messageFiles().isEmpty());
    EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));

    const mail::SendLog log(mail::SendLog::DefaultPath());
    const QList<mail::MailingEntry> mailings = log.mailings(1);
    ASSERT_EQ(mailings.size(), 1);
    EXPECT_EQ(mailings[0].notTried, 3);
    EXPECT_EQ(mailings[0].failed, 0);
}

}  // namespace
