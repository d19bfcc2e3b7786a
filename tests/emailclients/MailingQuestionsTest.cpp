// The questions a mailing asks in the composition window and what each answer does: the
// question before Send, a damaged send log, addresses held twice, a second run of the same
// mailing; and what the run shows and does while it goes on: failure lines where they
// happen, counters current under every box, a SIGTERM ending it as Stop does. Real widgets,
// a real database file, a real SMTP peer on loopback and the real send log.

#include "EmailClientsFixture.h"

#include "forms/History.h"
#include "mail/MailSettings.h"
#include "mail/SendLogRecorder.h"

#include "UnansweredQuestion.h"
#include "mail/MailingClaim.h"
#include "mail/SendLog.h"
#include "mail/SendRun.h"
#include "platform/db/ConnectionText.h"
#include "platform/ui/MessageBoxes.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <random>

using testsupport::Client;

namespace {

const QList<Client> kFourClients = {
    {"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}, {"D", "d@example.com"}};

}  // namespace

class MailingQuestions : public EmailClientsFixture {
protected:
    QString logPath() const { return dir.filePath("state/tessaly/send-log.sqlite"); }
    void compose(const QString& subject) {
        window->dbeSubject->setText(subject);
        window->Memo1->setPlainText("Dear [FULLNAME]");
    }
    // The Send button, answering its first question with `answer`.
    void sendAnswering(ui::Answer answer) {
        ui::MessageBoxes::queueAnswerFirst(answer);
        window->btnNew->trigger();
    }
    QList<ui::ShownBox> shown() const { return ui::MessageBoxes::shown(); }
};

// Send asks first, naming the subject and the ticked count; No sends nothing and records
// nothing, Yes goes on to the run.
TEST_F(MailingQuestions, SendAsksFirstWithTheSubjectAndTheTickedCount) {
    startPeer();
    openWindow(kFourClients);
    compose("Neue Preise ab Januar");
    untick(1);
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Cancel, ui::Answer::Yes}) {
        ui::MessageBoxes::clearShown();
        sendAnswering(answer);
        ASSERT_FALSE(shown().isEmpty());
        EXPECT_EQ(shown()[0].kind, ui::BoxKind::Confirmation);
        EXPECT_EQ(shown()[0].text, "Send \"Neue Preise ab Januar\" to 3 clients?");
        EXPECT_EQ(peer->messageCount(), answer == ui::Answer::Yes ? 3 : 0);
        EXPECT_EQ(QFile::exists(logPath()), answer == ui::Answer::Yes);
    }
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
}

// A damaged log is never replaced without asking; No leaves it as it was and sends nothing.
TEST_F(MailingQuestions, ADamagedLogIsReplacedOnlyWhenThePersonSaysSo) {
    startPeer();
    openWindow(kFourClients);
    compose("News");
    QDir().mkpath(QFileInfo(logPath()).path());
    const QByteArray garbage = QByteArray("SQLite format 3") + QByteArray(4096, 'Z');
    {
        QFile f(logPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    send();
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].startsWith("the send log " + logPath() + " is damaged"))
        << boxTexts()[0].toStdString();
    EXPECT_TRUE(boxTexts()[0].contains("earlier deliveries can then no longer be checked"));
    EXPECT_EQ(peer->messageCount(), 0);
    QFile same(logPath());
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), garbage);

    ui::MessageBoxes::clearShown();
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    send();
    EXPECT_EQ(peer->messageCount(), 4);
    EXPECT_EQ(QDir(QFileInfo(logPath()).path()).entryList({"send-log.sqlite.damaged-*"}).size(), 1);
    EXPECT_EQ(mail::SendLog(logPath()).mailings(0).size(), 1);
}

// One address on three rows, in any case: asked once; Yes mails the first of them only.
TEST_F(MailingQuestions, AnAddressOnThreeRowsIsAskedAboutOnce) {
    startPeer();
    openWindow({{"Ann A", "ann@example.com"},
                {"Ann B", "ANN@example.com"},
                {"Ann C", "Ann@Example.com"},
                {"Bob", "bob@example.com"}});
    compose("News");
    for (const auto& [answer, messages] :
         {std::pair{ui::Answer::Cancel, 0}, std::pair{ui::Answer::Yes, 2},
          std::pair{ui::Answer::No, 4}}) {
        useFreshSendLog();
        window->recipients.setAllTicked(true);
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(answer);
        const int before = peer->messageCount();
        send();
        const QStringList asked = boxTexts().filter("held by more than one ticked client");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(
            asked[0].startsWith("1 addresses are held by more than one ticked client: "
                                "ann@example.com (3 clients)."))
            << asked[0].toStdString();
        EXPECT_EQ(peer->messageCount() - before, messages);
    }
    EXPECT_EQ(delivered().mid(0, 2), (QStringList{"ann@example.com", "bob@example.com"}));
}

// A run of the same mailing elsewhere (here: its claim held) refuses this one, naming it.
TEST_F(MailingQuestions, ASecondRunOfTheSameMailingIsRefusedNamingTheFirst) {
    startPeer();
    openWindow(kFourClients);
    compose("News");
    const QString databaseFile = dir.filePath("clients.mdb");
    const mail::SendRunFields fields{"", window->dbeFrom->text(), "News", "Dear [FULLNAME]", {}};
    QDir().mkpath(QFileInfo(logPath()).path());
    {
        mail::MailingClaim running(QFileInfo(logPath()).path(), mail::KeyOf(fields, databaseFile));
        send();
        ASSERT_EQ(boxTexts().size(), 1);
        EXPECT_TRUE(boxTexts()[0].startsWith(
            QString("This mailing is already being sent by process %1, started ").arg(getpid())))
            << boxTexts()[0].toStdString();
        EXPECT_EQ(peer->messageCount(), 0);
    }
    ui::MessageBoxes::clearShown();
    send();  // the claim is gone with its holder
    EXPECT_EQ(peer->messageCount(), 4);
}

// Refusals have their line where they happen; the counters under the closing question are
// those of the whole run.
TEST_F(MailingQuestions, FailuresHaveTheirLinesAndTheCountersAreCurrentUnderEveryBox) {
    startPeer({"--refuse", "b@example.com", "--refuse", "d@example.com"});
    openWindow(kFourClients);
    compose("News");
    QString countsUnderQuestion;
    ui::MessageBoxes::setUnansweredHandler([&](const ui::ShownBox& box) {
        if (box.text == QLatin1String(mail::kSomeFailedQuestion))
            countsUnderQuestion = window->lblRunCounts->text();
        return ui::Answer::No;
    });
    send();
    ui::MessageBoxes::setUnansweredHandler(testsupport::failUnansweredQuestion);
    const QStringList lines = statusLines().filter(QRegularExpression("^(Email|Failed)"));
    EXPECT_EQ(lines, (QStringList{"Failed: d@example.com: 5.1.1 Mailbox unavailable",
                                  "Email successfully sent: c@example.com (3 of 4)",
                                  "Failed: b@example.com: 5.1.1 Mailbox unavailable",
                                  "Email successfully sent: a@example.com (1 of 4)"}));
    EXPECT_TRUE(countsUnderQuestion.startsWith("Sent: 2   Failed: 2"))
        << countsUnderQuestion.toStdString();
}

// A logout's SIGTERM (or SIGHUP) during a run ends it as Stop does; the log then holds
// every client.
TEST_F(MailingQuestions, ASigtermDuringARunStopsItLikeStop) {
    startPeer({"--delay-data", "0.05"});
    QList<Client> clients;
    for (int i = 0; i < 40; ++i)
        clients.append(
            {QString("C%1").arg(i, 2, 10, QChar('0')), QString("c%1@example.com").arg(i)});
    openWindow(clients);
    compose("News");
    for (const int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        useFreshSendLog();
        const int before = peer->messageCount();
        QTimer::singleShot(300, [signal] { ::kill(::getpid(), signal); });
        send();
        const int sent = peer->messageCount() - before;
        EXPECT_GT(sent, 0);
        EXPECT_LT(sent, 40);
        EXPECT_TRUE(boxTexts().contains(mail::kStoppedMessage));
        const QString state = qEnvironmentVariable("XDG_STATE_HOME");
        mail::SendLog log(state + "/tessaly/send-log.sqlite");
        const mail::MailingEntry m = log.mailings(0).value(0);
        EXPECT_EQ(m.sent + m.failed + m.unknown + m.notTried, 40);
        EXPECT_EQ(m.sent, sent);
        ui::MessageBoxes::clearShown();
    }
}

// Run in a process of its own by the test below: the window over the database named in the
// environment sends the mailing, answering every question Yes (skip who has it).
TEST_F(MailingQuestions, ChildWindowSendsTheMailing) {
    const QString database = qEnvironmentVariable("TESSALY_CHILD_DATABASE");
    if (database.isEmpty()) GTEST_SKIP() << "the window of KilledWindowsLeaveEveryChosenClient";
    qputenv("XDG_STATE_HOME", qgetenv("TESSALY_CHILD_STATE"));
    con.setConnectionString(db::connectionTextFor(database));
    con.open();
    qrSetup.setConnection(&con);
    qrSetup.addSqlLine(QStringLiteral("select * from tblSetup"));
    mail::LoadMailSettings(qrSetup);
    showWindow();
    compose("News");
    ui::MessageBoxes::setUnansweredHandler([](const ui::ShownBox& box) {
        return box.text == QLatin1String(mail::kSomeFailedQuestion) ? ui::Answer::No
                                                                    : ui::Answer::Yes;
    });
    window->btnNew->trigger();
    ui::MessageBoxes::setUnansweredHandler(testsupport::failUnansweredQuestion);
}

// The window killed at random moments of a 500-client mailing, then started again: after
// each kill the History window counts every client the run was meant for, and "Tick these"
// ticks exactly the ones not tried; in the end everyone has one message (the unknown ones at
// most one).
TEST_F(MailingQuestions, KilledWindowsLeaveEveryChosenClientInTheHistory) {
    startPeer();
    QList<Client> clients;
    for (int i = 0; i < 500; ++i)
        clients.append(
            {QString("C%1").arg(i, 3, 10, QChar('0')), QString("c%1@example.com").arg(i)});
    makeDatabase(clients);
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> afterFirstMessageMs(0, 700);
    const auto startChild = [this](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TESSALY_CHILD_DATABASE", dir.filePath("clients.mdb"));
        env.insert("TESSALY_CHILD_STATE", dir.filePath("state"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=MailingQuestions.ChildWindowSendsTheMailing"});
        ASSERT_TRUE(child.waitForStarted(10000));
    };

    QSet<qint32> reached;  // sent or unknown: left out by the next run
    int recordedRuns = 0;
    for (int kill = 0; kill < 5; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess child;
        startChild(child);
        const int before = peer->messageCount();
        QElapsedTimer wait;
        wait.start();
        while (peer->messageCount() == before && child.state() == QProcess::Running &&
               wait.elapsed() < 30000)
            child.waitForFinished(10);
        QThread::msleep(afterFirstMessageMs(random));
        if (child.state() == QProcess::Running) {
            child.kill();
            ASSERT_TRUE(child.waitForFinished(10000));
        }

        mail::SendLog log(logPath());
        const QList<mail::MailingEntry> mailings = log.mailings(0);
        if (mailings.size() == recordedRuns) continue;
        recordedRuns = int(mailings.size());
        QList<qint32> notTried;
        const QList<mail::AttemptEntry> attempts = log.attempts(mailings[0].id);
        EXPECT_EQ(attempts.size(), 500 - reached.size());
        for (const mail::AttemptEntry& a : attempts) {
            if (a.outcome == mail::Outcome::NotTried) notTried.append(a.clientId);
            if (a.outcome != mail::Outcome::NotTried && a.outcome != mail::Outcome::Failed)
                reached.insert(a.clientId);
        }

        TfrmHistory history(log);
        const QStringList counts = {
            history.grdMailings->item(0, 2)->text(), history.grdMailings->item(0, 3)->text(),
            history.grdMailings->item(0, 4)->text(), history.grdMailings->item(0, 5)->text()};
        int total = 0;
        for (const QString& count : counts) total += count.toInt();
        EXPECT_EQ(total, attempts.size()) << counts.join(',').toStdString();
        EXPECT_EQ(counts[3].toInt(), notTried.size());
        EXPECT_EQ(history.btnTickThese->isEnabled(), !notTried.isEmpty());
        if (notTried.isEmpty()) continue;
        history.btnTickThese->click();
        ASSERT_TRUE(history.draft.has_value());
        EXPECT_EQ(history.draft->clientIds, notTried);
    }
    QProcess last;
    startChild(last);
    ASSERT_TRUE(last.waitForFinished(120000));
    QHash<QString, int> messagesTo;
    for (const QString& to : delivered()) ++messagesTo[to];
    mail::SendLog log(logPath());
    QSet<QString> sent;
    for (const mail::MailingEntry& m : log.mailings(0))
        for (const mail::AttemptEntry& a : log.attempts(m.id))
            if (a.outcome == mail::Outcome::Sent) sent.insert(a.address);
    int unknown = 0;
    for (const Client& c : clients) {
        SCOPED_TRACE(c.email.toStdString());
        if (sent.contains(c.email)) {
            EXPECT_EQ(messagesTo.value(c.email), 1);
        } else {
            ++unknown;
            EXPECT_LE(messagesTo.value(c.email), 1);
        }
    }
    EXPECT_LE(unknown, 5);
}
