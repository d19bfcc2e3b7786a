// The send run's handling of refusals, pace, stop and early ends, over a real database
// file, with a transport that answers from a script and a clock on which waits are instant.

#include "BulkTestKit.h"
#include "RunFakes.h"

#include "mail/LoginRefusal.h"
#include "mail/RecipientListModel.h"
#include "mail/RecipientSelection.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using testsupport::Client;

namespace {

const QList<Client> kClients = {
    {"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}, {"D", "d@example.com"}};
const QStringList kAll = {"a@example.com", "b@example.com", "c@example.com", "d@example.com"};

class SendRunRules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        const QString file = dir.filePath("clients.mdb");
        con.setConnectionString(testsupport::ScratchDatabase::at(file, kClients).connectionText());
        con.open();
        clients.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));
        clients.open();
        QVector<mail::RecipientRow> rows;
        for (clients.first(); !clients.eof(); clients.next())
            rows.append({clients.asString("Email"), clients.asString("FullName"),
                         qint32(clients.asInteger("ID")), true});
        ticks.setRows(rows);
        transport.now = [this] { return clock.now; };
        context.fields = {"127.0.0.1", "sender@example.com", "Subject", "Body", {}};
        context.settings.port = "25";
        context.mail = &transport;
        context.clients = &clients;
        context.ticks = &ticks;
        context.selectedIds = &selected;
        context.frontEnd = &frontEnd;
        context.window = &frontEnd;
        context.control = &control;
        context.runClock = &clock;
        context.observer = &observer;
    }

    mail::SendRunResult run() { return mail::RunSend(context); }

    // The same database and query, every stand-in as new.
    void fresh() {
        transport = ScriptedTransport();
        transport.now = [this] { return clock.now; };
        clock = InstantClock();
        frontEnd = RecordingFrontEnd();
        observer = RecordingObserver();
        control.stopRequested = false;
    }

    QStringList attempted() const {
        QStringList list;
        for (const auto& a : transport.attempts) list.append(a.recipient);
        return list;
    }

    QTemporaryDir dir;
    db::Connection con;
    db::Query clients{&con};
    mail::RecipientListModel ticks;
    QVector<qint32> selected;
    ScriptedTransport transport;
    InstantClock clock;
    RecordingFrontEnd frontEnd;
    RecordingObserver observer;
    mail::SendRunControl control;
    mail::SendRunContext context;
};

TEST(RefusalKinds, RepliesAreSortedByWhatTheRunDoesNext) {
    struct Case {
        int code;
        const char* text;
        mail::RefusalKind kind;
    };
    const Case cases[] = {
        {550, "5.1.1 Mailbox unavailable", mail::RefusalKind::Permanent},
        {554, "Transaction failed", mail::RefusalKind::Permanent},
        {451, "4.3.0 Try again later", mail::RefusalKind::Temporary},
        {421, "4.7.0 Service closing transmission channel", mail::RefusalKind::Temporary},
        {450, "4.2.2 The email account that you tried to reach is over quota",
         mail::RefusalKind::Temporary},
        {552, "5.2.2 Mailbox full, over quota", mail::RefusalKind::Permanent},
        {550, "5.4.5 Daily user sending limit exceeded.", mail::RefusalKind::Quota},
        {554, "5.2.0 STOREDRV.Submission.Exception:SubmissionQuotaExceededException",
         mail::RefusalKind::Quota},
        {451, "4.7.1 Sending quota used up for today", mail::RefusalKind::Quota},
        {432, "4.3.2 STOREDRV.ClientSubmit; sender thread limit exceeded",
         mail::RefusalKind::RateLimit},
        {450, "4.4.2 Message submission rate for this client has exceeded the configured limit",
         mail::RefusalKind::RateLimit},
        {421, "4.7.0 Too many messages, slow down", mail::RefusalKind::RateLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mail::ClassifyRefusal(c.code, QString::fromLatin1(c.text)), c.kind)
            << c.code << " " << c.text;
}

// What each script of replies leads to: who got the message, who failed, the waits, and
// how the run ended.
TEST_F(SendRunRules, TemporaryRefusalsWaitAndTryTheSameClientAgain) {
    struct Case {
        const char* name;
        QMap<QString, QStringList> replies;
        QStringList attempted;
        QList<qint64> waitsMs;
        QStringList sent;
        QStringList failed;
        int connects;
        const char* firstWaitLine;
    };
    const Case cases[] = {
        {"one 4xx, then accepted",
         {{"b@example.com", {"451 4.3.0 Try later"}}},
         {"a@example.com", "b@example.com", "b@example.com", "c@example.com", "d@example.com"},
         {30000},
         kAll,
         {},
         1,
         "Waiting 30 s before trying b@example.com again: 451 4.3.0 Try later"},
        {"4xx four times: failed after three more tries",
         {{"b@example.com", {"451 busy", "451 busy", "451 busy", "451 still busy"}}},
         {"a@example.com", "b@example.com", "b@example.com", "b@example.com", "b@example.com",
          "c@example.com", "d@example.com"},
         {30000, 60000, 120000},
         {"a@example.com", "c@example.com", "d@example.com"},
         {"b@example.com"},
         1,
         "Waiting 30 s before trying b@example.com again: 451 busy"},
        {"4xx three times, then accepted",
         {{"c@example.com", {"452 a", "452 b", "452 c"}}},
         {"a@example.com", "b@example.com", "c@example.com", "c@example.com", "c@example.com",
          "c@example.com", "d@example.com"},
         {30000, 60000, 120000},
         kAll,
         {},
         1,
         "Waiting 30 s before trying c@example.com again: 452 a"},
        {"421: the connection is closed and made again before the next try",
         {{"a@example.com", {"421 4.4.2 closing"}}},
         {"a@example.com", "a@example.com", "b@example.com", "c@example.com", "d@example.com"},
         {30000},
         kAll,
         {},
         2,
         "Waiting 30 s before trying a@example.com again: 421 4.4.2 closing"},
        {"5xx: failed at once, no wait",
         {{"c@example.com", {"550 5.1.1 no such user"}}},
         {"a@example.com", "b@example.com", "c@example.com", "d@example.com"},
         {},
         {"a@example.com", "b@example.com", "d@example.com"},
         {"c@example.com"},
         1,
         ""},
        {"a dropped connection that says nothing more lists the client; the next one "
         "reconnects",
         {{"b@example.com", {"drop"}}},
         kAll,
         {},
         {"a@example.com", "c@example.com", "d@example.com"},
         {"b@example.com"},
         2,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        transport.replies = c.replies;
        const mail::SendRunResult result = run();
        EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::Finished);
        EXPECT_EQ(attempted(), c.attempted);
        EXPECT_EQ(clock.waitsMs, c.waitsMs);
        EXPECT_EQ(emailsOf(result.report.sent), c.sent);
        EXPECT_EQ(result.failedAddresses, c.failed);
        EXPECT_EQ(transport.connects, c.connects);
        EXPECT_TRUE(result.report.notTried.isEmpty());
        // Each wait is a status line with the server's words.
        const QStringList waitLines = frontEnd.statusLines.filter("Waiting ");
        EXPECT_EQ(waitLines.size(), c.waitsMs.size());
        EXPECT_EQ(waitLines.value(0), QString::fromLatin1(c.firstWaitLine));
        EXPECT_EQ(frontEnd.progress.value(frontEnd.progress.size() - 1).done, 4);
    }
}

TEST_F(SendRunRules, AQuotaReplyStopsTheRunAndReportsWhoWasNotTried) {
    transport.replies["b@example.com"] = {"550 5.4.5 Daily user sending limit exceeded"};
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::Stopped);
    EXPECT_EQ(attempted(), (QStringList{"a@example.com", "b@example.com"}));
    ASSERT_EQ(frontEnd.reports.size(), 1);
    const mail::SendRunReport& report = frontEnd.reports[0];
    EXPECT_EQ(report.end, mail::SendRunReport::End::QuotaReached);
    EXPECT_EQ(emailsOf(report.sent), QStringList{"a@example.com"});
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(emailsOf(report.notTried),
              (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
    EXPECT_EQ(frontEnd.boxes, QStringList{QString::fromLatin1(mail::kQuotaMessage) +
                                          "550 5.4.5 Daily user sending limit exceeded"});
    EXPECT_TRUE(clock.waitsMs.isEmpty());
}

// A refused sign-in (here on the second client, as after a reconnect) ends the run at once:
// one message with the likely cause, nobody counted as failed, the client at hand and the
// rest "not tried".
// The words that end such a run name what most likely lies behind the refusal.
TEST(LoginRefusalCauses, TheCauseFollowsTheServersCodesAndTheWayOfSigningIn) {
    struct Case {
        int code;
        const char* text;
        bool oauth;
        const char* cause;
    };
    const Case cases[] = {
        {535,
         "5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
         "Tenant.",
         true, "turned off for the whole organisation (tenant)"},
        {535,
         "5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
         "Mailbox.",
         false, "turned off for this mailbox"},
        {535,
         "5.7.139 Authentication unsuccessful, user is locked by your organization's "
         "security defaults policy.",
         false, "Microsoft 365 refused the sign-in for this account"},
        {535, "5.7.8 Username and Password not accepted.", false, "app password"},
        {535, "5.7.3 Authentication unsuccessful", true, "may not be the one under Username"},
        {454, "4.7.0 Temporary authentication failure", false, "try again later"},
        {534, "5.7.9 Application-specific password required.", false, "another kind of sign-in"},
        {530, "5.7.0 Must issue a STARTTLS command first.", false, "only over a secure"},
        {504, "5.5.4 Unrecognized authentication type", false, "choose another Type"},
    };
    for (const Case& c : cases) {
        const QString cause = mail::LoginRefusalCause(c.code, c.text, c.oauth);
        EXPECT_TRUE(cause.contains(c.cause)) << c.text << " -> " << cause.toStdString();
    }
}

TEST_F(SendRunRules, ARefusedSignInEndsTheRunWithOneMessageAndNobodyFailed) {
    struct Case {
        const char* reply;
        QString type;
        QString box;
    };
    const Case cases[] = {
        {"auth 535 5.7.3 Authentication unsuccessful", "Simple Login",
         QString::fromLatin1(mail::kLoginRefusedMessage) +
             "535 5.7.3 Authentication unsuccessful\rThe user name or the password is wrong"},
        {"auth 535 5.7.3 Authentication unsuccessful", "OAuth 2.0 (Microsoft 365)",
         QString::fromLatin1(mail::kLoginRefusedMessage) +
             "535 5.7.3 Authentication unsuccessful\rThe server did not take the account's "
             "token"},
        {"sign in", "OAuth 2.0 (Microsoft 365)",
         QString::fromLatin1(mail::kLoginRefusedMessage) +
             "Sign in again: the sign-in for ann@tenant.test was revoked."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply + (" / " + c.type).toStdString());
        fresh();
        context.settings.type = c.type;
        transport.replies["b@example.com"] = {c.reply};
        const mail::SendRunResult result = run();
        EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::EndedEarly);
        EXPECT_EQ(attempted(), (QStringList{"a@example.com", "b@example.com"}));
        EXPECT_TRUE(result.failedAddresses.isEmpty());
        ASSERT_EQ(frontEnd.boxes.size(), 1);
        EXPECT_TRUE(frontEnd.boxes[0].startsWith(c.box)) << frontEnd.boxes[0].toStdString();
        ASSERT_EQ(frontEnd.reports.size(), 1);
        const mail::SendRunReport& report = frontEnd.reports[0];
        EXPECT_EQ(report.end, mail::SendRunReport::End::LoginRefused);
        EXPECT_EQ(emailsOf(report.sent), QStringList{"a@example.com"});
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_EQ(emailsOf(report.notTried),
                  (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
        EXPECT_EQ(observer.events,
                  (QStringList{"about a@example.com",
                               "sent a@example.com 250 Queued as a@example.com a@example.com@id",
                               "about b@example.com", "settle", "not-tried b@example.com",
                               "not-tried c@example.com", "not-tried d@example.com"}));
        EXPECT_TRUE(clock.waitsMs.isEmpty());
    }
}

// A token that expires mid-run and cannot be renewed because the provider is down (after its
// own retries): the run ends once, instead of every later client waiting and failing alike.
TEST_F(SendRunRules, AProviderThatCannotRenewTheTokenEndsTheRunOnceAndNobodyFailed) {
    context.settings.type = "OAuth 2.0 (Microsoft 365)";
    transport.replies["b@example.com"] = {"provider down"};
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::EndedEarly);
    EXPECT_EQ(attempted(), (QStringList{"a@example.com", "b@example.com"}));
    EXPECT_TRUE(result.failedAddresses.isEmpty());
    ASSERT_EQ(frontEnd.boxes.size(), 1);
    EXPECT_EQ(frontEnd.boxes[0],
              QString::fromLatin1(mail::kSignInUnavailableMessage) +
                  "The sign-in for ann@tenant.test stays stored, but a new token could not be "
                  "had: temporarily_unavailable.");
    ASSERT_EQ(frontEnd.reports.size(), 1);
    EXPECT_EQ(frontEnd.reports[0].end, mail::SendRunReport::End::SignInUnavailable);
    EXPECT_EQ(emailsOf(frontEnd.reports[0].notTried),
              (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
}

TEST_F(SendRunRules, StopEndsAfterTheMessageInFlightAndReportsEveryClient) {
    transport.replies["a@example.com"] = {"550 5.1.1 unknown user"};
    observer.afterSent = [this] { control.stopRequested = true; };  // pressed while b is sent
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::Stopped);
    EXPECT_EQ(attempted(), (QStringList{"a@example.com", "b@example.com"}));
    EXPECT_TRUE(result.failedAddresses.isEmpty());  // no summary question after an early end
    ASSERT_EQ(frontEnd.reports.size(), 1);
    const mail::SendRunReport& report = frontEnd.reports[0];
    EXPECT_EQ(report.end, mail::SendRunReport::End::Stopped);
    EXPECT_EQ(emailsOf(report.sent), QStringList{"b@example.com"});
    ASSERT_EQ(report.failed.size(), 1);
    EXPECT_EQ(report.failed[0].client.email, "a@example.com");
    EXPECT_EQ(report.failed[0].reason, "5.1.1 unknown user");
    EXPECT_EQ(emailsOf(report.notTried), (QStringList{"c@example.com", "d@example.com"}));
    EXPECT_EQ(frontEnd.boxes, QStringList{mail::kStoppedMessage});
    EXPECT_EQ(observer.events,
              (QStringList{"about a@example.com", "failed a@example.com 5.1.1 unknown user",
                           "about b@example.com",
                           "sent b@example.com 250 Queued as b@example.com b@example.com@id",
                           "settle", "not-tried c@example.com", "not-tried d@example.com"}));
}

// A failure is what the server refused; a message cut off before its end was never
// delivered; one whose end went out unanswered may have arrived. Each has its own line,
// where it happens, and the run goes on with the next client over a new connection.
TEST_F(SendRunRules, LostConnectionsAreToldApartByHowFarTheMessageGot) {
    struct Case {
        const char* reply;
        const char* event;
        const char* line;
    };
    const Case cases[] = {
        {"550 5.1.1 no such user", "failed b@example.com 5.1.1 no such user",
         "Failed: b@example.com: 5.1.1 no such user"},
        {"cut", "not-sent b@example.com The connection was lost.",
         "Not sent: b@example.com: The connection was lost."},
        {"lost", "unknown b@example.com",
         "May have arrived: b@example.com: The connection was lost."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        fresh();
        transport.replies["b@example.com"] = {c.reply};
        const mail::SendRunResult result = run();
        EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::Finished);
        EXPECT_EQ(attempted(), kAll);
        EXPECT_TRUE(observer.events.contains(c.event)) << observer.events.join('\n').toStdString();
        // In order: after a's success line, before c's.
        const int at = int(frontEnd.statusLines.indexOf(c.line));
        ASSERT_GE(at, 0) << frontEnd.statusLines.join('\n').toStdString();
        EXPECT_TRUE(frontEnd.statusLines.value(at - 1).contains("sent: a@example.com"));
        EXPECT_TRUE(frontEnd.statusLines.value(at + 1).contains("sent: c@example.com"));
        EXPECT_EQ(result.failedAddresses, QStringList{"b@example.com"});
        EXPECT_EQ(emailsOf(result.report.unknown),
                  QString(c.reply) == "lost" ? QStringList{"b@example.com"} : QStringList{});
        EXPECT_EQ(result.report.failed.size(), QString(c.reply).startsWith("550") ? 1 : 0);
        EXPECT_EQ(transport.connects, QString(c.reply).startsWith("550") ? 1 : 2);
    }
}

TEST_F(SendRunRules, StopWhileWaitingToTryAgainLeavesThatClientUntried) {
    transport.replies["b@example.com"] = {"451 4.3.0 later"};
    control.stopRequested = false;
    frontEnd.statusLines.clear();
    // The stop comes while the run waits: the clock sees it and returns early.
    struct StoppingClock : InstantClock {
        mail::SendRunControl* control = nullptr;
        void waitUntil(qint64 untilMs, const std::function<bool()>& stop) override {
            control->stopRequested = true;
            InstantClock::waitUntil(untilMs, stop);
        }
    } stopping;
    stopping.control = &control;
    context.runClock = &stopping;
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.outcome, mail::SendRunResult::Outcome::Stopped);
    EXPECT_EQ(attempted(), (QStringList{"a@example.com", "b@example.com"}));
    ASSERT_EQ(frontEnd.reports.size(), 1);
    EXPECT_EQ(emailsOf(frontEnd.reports[0].sent), QStringList{"a@example.com"});
    EXPECT_EQ(emailsOf(frontEnd.reports[0].notTried),
              (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
}

// No 60 seconds ever hold more messages than the pace; a rate-limit reply halves it.
TEST_F(SendRunRules, ThePaceHoldsOverEverySixtySecondsAndARateLimitLowersIt) {
    const auto mostInAnyMinute = [this](int from) {
        int most = 0;
        for (int i = from; i < transport.attempts.size(); ++i) {
            int inWindow = 0;
            for (int j = i; j < transport.attempts.size(); ++j)
                if (transport.attempts[j].atMs - transport.attempts[i].atMs < 60000) ++inWindow;
            most = std::max(most, inWindow);
        }
        return most;
    };
    QList<Client> many;
    for (int i = 0; i < 40; ++i)
        many.append(
            {QString("Client %1").arg(i, 2, 10, QChar('0')), QString("c%1@example.com").arg(i)});
    const auto database = testsupport::ScratchDatabase::at(dir.filePath("many.mdb"), many);
    con.close();
    con.setConnectionString(database.connectionText());
    con.open();
    QVector<mail::RecipientRow> rows;
    clients.close();
    clients.open();
    for (clients.first(); !clients.eof(); clients.next())
        rows.append({clients.asString("Email"), clients.asString("FullName"),
                     qint32(clients.asInteger("ID")), true});
    ticks.setRows(rows);

    control.pacePerMinute = 7;
    transport.replies["c20@example.com"] = {
        "450 4.4.2 Message submission rate for this client has exceeded the configured limit"};
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.report.sent.size(), 40);
    ASSERT_EQ(transport.attempts.size(), 41);
    EXPECT_EQ(mostInAnyMinute(0), 7);
    // From the refusal on, at most 3 a minute.
    EXPECT_EQ(mostInAnyMinute(21), 3);
    EXPECT_EQ(frontEnd.statusLines.filter("at most 3 messages a minute").size(), 1);
    // Spread evenly, not sent in bursts.
    EXPECT_GE(transport.attempts[1].atMs - transport.attempts[0].atMs, 60000 / 7);
}

TEST_F(SendRunRules, WithoutAPaceNothingWaits) {
    const mail::SendRunResult result = run();
    EXPECT_EQ(result.report.sent.size(), 4);
    EXPECT_TRUE(clock.waitsMs.isEmpty());
    EXPECT_EQ(frontEnd.boxes, QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_TRUE(frontEnd.reports.isEmpty());
}

}  // namespace
