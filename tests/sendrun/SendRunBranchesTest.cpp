#include "mail/SendRun.h"

#include "FakeMailTransport.h"
#include "ScratchDatabase.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRunFrontEnd.h"
#include "mail/SmtpSession.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <QVector>
#include <cerrno>
#include <stdexcept>

namespace {

using testsupport::FakeMailTransport;

// A front end with a window that writes what the run shows into one log, in order, and
// answers the reachability check from its script.
class LoggingFrontEnd : public mail::SendRunFrontEnd, public mail::SendRunWindow {
public:
    QVector<bool> reachable;  // one answer per check; the last one repeats
    QStringList log;

    bool CheckInternetConnection() override {
        const bool answer = reachable.at(qMin(checks_++, int(reachable.size()) - 1));
        log.append(answer ? "Reachable" : "Unreachable");
        return answer;
    }
    void Information(const QString& text) override { log.append("Information: " + text); }
    void Warning(const QString& text) override { log.append("Warning: " + text); }
    void ShowDetails() override { log.append("ShowDetails"); }
    void SetSendCommand(const QString& caption, bool enabled) override {
        log.append(QStringLiteral("SendCommand %1 %2").arg(caption, enabled ? "on" : "off"));
    }
    void SetBusy(bool busy) override { log.append(busy ? "Busy on" : "Busy off"); }
    void AddStatusLine(const QString& line) override { log.append("Status: " + line); }
    void ReportFailures(const QStringList& addresses, const QStringList& reasons) override {
        log.append("Failures: " + addresses.join(',') + " | " + reasons.join(','));
    }
    void Progress(const mail::SendRunProgress&) override {}
    void ShowRunReport(const mail::SendRunReport& report) override {
        QStringList sent, notTried;
        for (const mail::RunClient& c : report.sent) sent.append(c.email);
        for (const mail::RunClient& c : report.notTried) notTried.append(c.email);
        log.append("Report: sent " + sent.join(',') + " | failed " +
                   QString::number(report.failed.size()) + " | not tried " + notTried.join(','));
    }

private:
    int checks_ = 0;
};

// Every row of the list ticked: the run sends to every client of the table.
class AllTicked : public mail::RecipientTicks {
public:
    explicit AllTicked(int rows) : rows_(rows) {}
    int RowCount() const override { return rows_; }
    bool IsTicked(int) const override { return true; }
    // Row 0 has key 1, row 1 key 2. This fits because the table is new and numbers its records
    // from 1 in the order they were added.
    qint32 KeyOf(int row) const override { return row + 1; }

private:
    int rows_;
};

using testsupport::Client;

const QList<Client> kThreeClients = {
    {"Ann Archer", "ann@example.com"},
    {"Bob Baker", "bob@example.com"},
    {"Cy Cole", "cy@example.com"},
};

// A new database holding `clients`, and the composition window's client query open on it.
class ClientTable {
public:
    explicit ClientTable(const QList<Client>& clients) : database_(clients) {
        connection_.setConnectionString(database_.connectionText());
        connection_.open();
        query_.addSqlLine(QString::fromLatin1(mail::kAllClientsStatement));
        query_.open();
    }
    db::Query& query() { return query_; }

private:
    testsupport::ScratchDatabase database_;
    db::Connection connection_;
    db::Query query_{&connection_};
};

using Outcome = mail::SendRunResult::Outcome;

struct BranchCase {
    const char* name;
    // What the operator typed and the stored session values.
    QString server = "smtp.example.com";
    QString from = "office@example.com";
    QList<Client> clients = kThreeClients;
    // How the peers behave.
    QVector<bool> reachable{true};
    QStringList connectFailures{};
    int connectFailureErrno = 0;
    QSet<QString> refused{};
    int drops = 0;
    // What the run does.
    Outcome outcome = Outcome::Finished;
    QStringList frontEnd{};
    QStringList sent{};
    bool disconnected = false;
};

// The first number is the client's place in the run, not a count of successes: with Bob refused,
// Cy's line still says "3 of 3".
const QString kSent1 = "Status: Email successfully sent: ann@example.com (1 of 3)";
const QString kSent2 = "Status: Email successfully sent: bob@example.com (2 of 3)";
const QString kSent3 = "Status: Email successfully sent: cy@example.com (3 of 3)";
const QString kStart[] = {"Reachable", "ShowDetails", "SendCommand Wait... off", "Busy on"};
// Must match the reason FakeMailTransport gives for a refused recipient, as it is expected word
// for word in the failure list.
const QString kRefusal = "550 mailbox unavailable";

// Puts the four opening steps in front of the given lines. Cases refused before the run starts do
// not use it.
QStringList started(const QStringList& rest) {
    QStringList all(std::begin(kStart), std::end(kStart));
    return all + rest;
}

// The run checks reachability once more before it restores the window. After a run that finishes,
// "Busy off" therefore appears twice: first before the closing message, then here.
const QStringList kClosing = {"Reachable", "Busy off", "SendCommand Send on"};

std::vector<BranchCase> branchCases() {
    std::vector<BranchCase> cases;
    auto add = [&cases](BranchCase c) { cases.push_back(std::move(c)); };

    add({.name = "NoInternet",
         .reachable = {false},
         .outcome = Outcome::NotStarted,
         .frontEnd = {"Unreachable", "Information: There is no active internet connection"},
         .disconnected = false});
    add({.name = "NoServer",
         .server = "",
         .outcome = Outcome::NotStarted,
         .frontEnd = {"Reachable", "Information: Enter the email server"},
         .disconnected = false});
    add({.name = "NoFromAddress",
         .from = "",
         .outcome = Outcome::NotStarted,
         .frontEnd = {"Reachable", "Information: Enter the from address"},
         .disconnected = false});

    add({.name = "EveryClientSent",
         .outcome = Outcome::Finished,
         .frontEnd =
             started({kSent1, kSent2, kSent3, "Busy off", "Information: Email successful"}) +
             kClosing,
         .sent = {"ann@example.com", "bob@example.com", "cy@example.com"},
         .disconnected = true});
    add({.name = "NoClients",
         .clients = {},
         .outcome = Outcome::Finished,
         .frontEnd = started({"Busy off", "Information: Email successful"}) + kClosing,
         .disconnected = true});
    // Each failure has its line where it happens, among the success lines.
    add({.name = "RefusedClientHasItsLineAndIsReported",
         .refused = {"bob@example.com"},
         .outcome = Outcome::Finished,
         .frontEnd = started({kSent1, "Status: Failed: bob@example.com: " + kRefusal, kSent3,
                              "Busy off", "Failures: bob@example.com | " + kRefusal}) +
                     kClosing,
         .sent = {"ann@example.com", "cy@example.com"},
         .disconnected = true});
    add({.name = "TwoRefusedClientsInOrder",
         .refused = {"ann@example.com", "cy@example.com"},
         .outcome = Outcome::Finished,
         .frontEnd =
             started({"Status: Failed: ann@example.com: " + kRefusal, kSent2,
                      "Status: Failed: cy@example.com: " + kRefusal, "Busy off",
                      "Failures: ann@example.com,cy@example.com | " + kRefusal + "," + kRefusal}) +
             kClosing,
         .sent = {"bob@example.com"},
         .disconnected = true});
    add({.name = "LineBreakInAddressIsAFailureNotASend",
         .clients = {{"Ann Archer", "ann@example.com"},
                     {"Eve", "eve@example.com\r\nRCPT TO:<x@y>"}},
         .outcome = Outcome::Finished,
         .frontEnd = started({"Status: Email successfully sent: ann@example.com (1 of 2)",
                              QString("Status: Failed: eve@example.com\r\nRCPT TO:<x@y>: ") +
                                  mail::kLineBreakInAddress,
                              "Busy off",
                              QString("Failures: eve@example.com\r\nRCPT TO:<x@y> | ") +
                                  mail::kLineBreakInAddress}) +
                     kClosing,
         .sent = {"ann@example.com"},
         .disconnected = true});
    add({.name = "DroppedLineIsRemade",
         .drops = 1,
         .outcome = Outcome::Finished,
         .frontEnd =
             started({kSent1, kSent2, kSent3, "Busy off", "Information: Email successful"}) +
             kClosing,
         .sent = {"ann@example.com", "bob@example.com", "cy@example.com"},
         .disconnected = true});
    add({.name = "FailedReconnectEndsTheRun",
         .connectFailures = {"", "Connection refused"},
         .drops = 1,
         .outcome = Outcome::EndedEarly,
         .frontEnd = started({QString("Warning: ") + mail::kReconnectFailedMessage,
                              "Report: sent  | failed 0 | not tried "
                              "ann@example.com,bob@example.com,cy@example.com",
                              "Busy off", "SendCommand Send on", "Reachable"}) +
                     kClosing,
         .disconnected = false});
    add({.name = "FirstConnectFails",
         .connectFailures = {"Connection refused"},
         .outcome = Outcome::EndedEarly,
         .frontEnd =
             started({QString("Warning: ") + mail::kExceptionPrefix + "Connection refused"}) +
             kClosing,
         .disconnected = false});
    add({.name = "FirstConnectTimesOut",
         .connectFailures = {"Socket Error # 110\rConnection timed out."},
         .connectFailureErrno = ETIMEDOUT,
         .outcome = Outcome::EndedEarly,
         .frontEnd = started({QString("Warning: ") + mail::kSmtpTimeoutWarning}) + kClosing,
         .disconnected = false});
    // The kind decides: the system's words in another language, or the English words on an
    // error of another kind, change nothing.
    add({.name = "FirstConnectTimesOutInGerman",
         .connectFailures = {"Socket Error # 110\rDie Wartezeit für die Verbindung ist "
                             "abgelaufen."},
         .connectFailureErrno = ETIMEDOUT,
         .outcome = Outcome::EndedEarly,
         .frontEnd = started({QString("Warning: ") + mail::kSmtpTimeoutWarning}) + kClosing,
         .disconnected = false});
    add({.name = "TimeOutWordsWithoutTheKind",
         .connectFailures = {"Connection timed out"},
         .outcome = Outcome::EndedEarly,
         .frontEnd =
             started({QString("Warning: ") + mail::kExceptionPrefix + "Connection timed out"}) +
             kClosing,
         .disconnected = false});
    add({.name = "UnreachableAtTheEndKeepsTheLine",
         .reachable = {true, false},
         .outcome = Outcome::Finished,
         .frontEnd =
             QStringList{"Reachable", "ShowDetails", "SendCommand Wait... off", "Busy on", kSent1,
                         kSent2, kSent3, "Busy off", "Information: Email successful", "Unreachable",
                         "Busy off", "SendCommand Send on"},
         .sent = {"ann@example.com", "bob@example.com", "cy@example.com"},
         .disconnected = false});
    return cases;
}

class SendRunBranches : public testing::TestWithParam<BranchCase> {};

TEST_P(SendRunBranches, ShowsSendsAndEndsAsTheBranchSays) {
    const BranchCase& c = GetParam();
    ClientTable table(c.clients);
    FakeMailTransport mail;
    mail.connectFailures = c.connectFailures;
    mail.connectFailureErrno = c.connectFailureErrno;
    mail.refusedRecipients = c.refused;
    mail.drops = c.drops;
    LoggingFrontEnd frontEnd;
    frontEnd.reachable = c.reachable;
    AllTicked ticks(static_cast<int>(c.clients.size()));
    QVector<qint32> selectedIds;

    mail::SendRunContext context;
    context.fields = {c.server, c.from, "News", "Dear <<FullName>>", {}};
    context.mail = &mail;
    context.clients = &table.query();
    context.ticks = &ticks;
    context.selectedIds = &selectedIds;
    context.frontEnd = &frontEnd;
    context.window = &frontEnd;
    const mail::SendRunResult result = mail::RunSend(context);

    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(frontEnd.log, c.frontEnd) << frontEnd.log.join('\n').toStdString();
    EXPECT_EQ(mail.sent, c.sent);
    EXPECT_EQ(mail.calls.contains("Disconnect"), c.disconnected)
        << mail.calls.join('\n').toStdString();
    if (c.outcome == Outcome::NotStarted) {
        EXPECT_TRUE(mail.calls.isEmpty()) << "a refused run touches no connection";
    }
    if (c.outcome == Outcome::EndedEarly) {
        EXPECT_TRUE(result.failedAddresses.isEmpty()) << "a run that ended early keeps no failures";
        EXPECT_FALSE(table.query().isOpen()) << "the error handling closes the client query";
    }
}

// The last argument turns the case name into part of the test name. It must be unique and made of
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Branches, SendRunBranches, testing::ValuesIn(branchCases()),
                         [](const testing::TestParamInfo<BranchCase>& info) {
                             return info.param.name;
                         });

// A port that is not a number fails while the session is set up: the error reaches the
// caller before anything is connected, with the send command still showing "Wait...".
TEST(SendRunSetUp, PortErrorPassesToTheCallerBeforeAnyConnect) {
    ClientTable table(kThreeClients);
    FakeMailTransport mail;
    mail.setUpFailure = "'25x' is not a valid integer value";
    LoggingFrontEnd frontEnd;
    frontEnd.reachable = {true};
    AllTicked ticks(3);
    QVector<qint32> selectedIds;
    mail::SendRunContext context;
    context.fields = {"smtp.example.com", "office@example.com", "News", "Hello", {}};
    context.settings.port = "25x";
    context.mail = &mail;
    context.clients = &table.query();
    context.ticks = &ticks;
    context.selectedIds = &selectedIds;
    context.frontEnd = &frontEnd;
    context.window = &frontEnd;

    try {
        mail::RunSend(context);
        FAIL() << "the set-up error did not reach the caller";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "'25x' is not a valid integer value");
    }
    EXPECT_EQ(frontEnd.log, (QStringList{"Reachable", "ShowDetails"}));
    EXPECT_FALSE(mail.calls.contains("Connect"));
}

}  // namespace
