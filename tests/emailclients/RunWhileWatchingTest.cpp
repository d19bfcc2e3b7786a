// A run watched through the composition window: lines and progress while the server works,
// Stop and Escape, temporary refusals and quotas, the report of an early end, ticking the
// clients not yet mailed and the remembered pace. Real widgets, a real
// database file and a real SMTP server on loopback.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"
#include "RunFakes.h"

#include "common/uGeneralCalcs.h"
#include "forms/RunReport.h"
#include "mail/Placeholders.h"
#include "platform/ui/HourglassCursor.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using testsupport::Client;

namespace {

const QList<Client> kFour = {
    {"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}, {"D", "d@example.com"}};
const QStringList kFourEmails = {"a@example.com", "b@example.com", "c@example.com",
                                 "d@example.com"};

QString successLine(const QString& address, int k, int n) {
    return QStringLiteral("Email successfully sent: %1 (%2 of %3)").arg(address).arg(k).arg(n);
}

// What the window showed each time a 20 ms timer looked during a run.
struct Glimpse {
    bool running;
    bool hourglass;
    QString status;
    QString progress;
    QString counts;
};

}  // namespace

class RunWhileWatching : public EmailClientsFixture {
protected:
    // Every 20 ms (at most 3,000 times) while it lives: records what the window shows and,
    // once `when` holds during a run, does `action` once.
    void watch(std::function<bool()> when = {}, std::function<void()> action = {}) {
        acted_ = false;
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(20);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, when, action] {
            if (++ticks_ > 3000) timer_->stop();
            glimpses.append({window->running(), ui::HourglassCursor::active(),
                             window->dbeStatus->toPlainText(), window->pbRun->text(),
                             window->lblRunCounts->text()});
            if (window->running() && when && !acted_ && when()) {
                acted_ = true;
                action();
            }
        });
        timer_->start();
    }

    bool statusHas(const QString& line) const { return statusLines().contains(line); }

    mail::SendRunReport shownReport() const {
        EXPECT_TRUE(window->runReport);
        mail::SendRunReport r;
        if (!window->runReport) return r;
        const auto lines = [](QPlainTextEdit* box) {
            const QString text = box->toPlainText();
            return text.isEmpty() ? QStringList{} : text.split('\n');
        };
        for (const QString& e : lines(window->runReport->memSent)) r.sent.append({0, e, {}});
        for (const QString& e : lines(window->runReport->memUnknown)) r.unknown.append({0, e, {}});
        for (const QString& e : lines(window->runReport->memNotTried))
            r.notTried.append({0, e, {}});
        for (const QString& e : lines(window->runReport->memFailed))
            r.failed.append(mail::FailedClient{mail::RunClient{0, e, {}}, {}});
        return r;
    }

    QStringList tickedEmails() const {
        QStringList ticked;
        for (const mail::RecipientRow& row : window->recipients.rows())
            if (row.ticked) ticked.append(row.email);
        return ticked;
    }

    // A new window over a new database file, as a new opening of the program would have.
    void reopen(const QList<Client>& clients) {
        window.reset();
        qrSetup.close();
        qrSetup.clearSql();
        con.close();
        QFile::remove(dir.filePath("clients.mdb"));
        openWindow(clients);
    }

    QList<Glimpse> glimpses;

private:
    std::unique_ptr<QTimer> timer_;
    int ticks_ = 0;
    bool acted_ = false;
};

TEST_F(RunWhileWatching, LinesAndProgressAppearWhileASlowServerIsMidRun) {
    startPeer({"--delay-data", "0.4"});
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}});
    bool timerRanDuringRun = false;
    QTimer::singleShot(100, [&] { timerRanDuringRun = window->running(); });
    watch();
    send();

    EXPECT_TRUE(timerRanDuringRun);  // an event delivered while the run went on
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    // Seen mid-run: the first success and its progress, while the second was on its way.
    const auto midRun = std::find_if(glimpses.begin(), glimpses.end(), [](const Glimpse& g) {
        return g.running && g.status.contains(successLine("a@example.com", 1, 3)) &&
               !g.status.contains(successLine("b@example.com", 2, 3));
    });
    ASSERT_NE(midRun, glimpses.end());
    EXPECT_TRUE(midRun->hourglass);
    EXPECT_EQ(midRun->progress, "1 of 3");
    EXPECT_TRUE(midRun->counts.startsWith("Sent: 1   Failed: 0   Elapsed: 0:0"))
        << midRun->counts.toStdString();
    EXPECT_EQ(window->pbRun->text(), "3 of 3");
    EXPECT_FALSE(window->running());
    EXPECT_FALSE(window->btnStop->isEnabled());
}

// A refusal has its line, and the counters count it, while the run is still going on.
TEST_F(RunWhileWatching, AFailureShowsItsLineAndCountAsItHappens) {
    startPeer({"--delay-data", "0.4", "--refuse", "a@example.com"});
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}});
    watch();
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // "Some emails failed...?"
    send();
    const auto midRun = std::find_if(glimpses.begin(), glimpses.end(), [](const Glimpse& g) {
        return g.running && g.status.contains("Failed: a@example.com: ") &&
               !g.status.contains(successLine("b@example.com", 2, 3));
    });
    ASSERT_NE(midRun, glimpses.end());
    EXPECT_TRUE(midRun->status.startsWith("Failed: a@example.com: ") ||
                midRun->status.contains("\nFailed: a@example.com: "));
    EXPECT_TRUE(midRun->counts.startsWith("Sent: 0   Failed: 1")) << midRun->counts.toStdString();
    EXPECT_EQ(midRun->progress, "1 of 3");
}

TEST_F(RunWhileWatching, DuringARunTheFieldsTheListAndClosingTakeNoInput) {
    startPeer({"--delay-data", "0.4"});
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}});
    window->dbeSubject->setText("Kept");
    bool tried = false;
    bool stillRunning = false;
    watch([&] { return true; },
          [&] {
              tried = true;
              window->dbeSubject->setFocus();
              QTest::keyClicks(window->dbeSubject, "xyz");
              QTest::mouseClick(window->Button3, Qt::LeftButton);
              window->close();
              window->btnNew->trigger();  // a second run does not start inside the first
              stillRunning = window->running() && window->isVisible();
          });
    send();
    EXPECT_TRUE(tried);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(window->dbeSubject->text(), "Kept");
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_EQ(peer->messageCount(), 2);
    // After the run the window takes input again.
    window->dbeSubject->setFocus();
    QTest::keyClicks(window->dbeSubject, "!");
    EXPECT_EQ(window->dbeSubject->text(), "Kept!");
}

// Stop (the button, or Escape) with a server that answers: the message in flight is
// finished, the rest is not tried, the report says so, and one click ticks the rest.
// Sending again then mails each client exactly once.
TEST_F(RunWhileWatching, StopThenTickTheRestAndSendAgainMailsEachClientOnce) {
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "Stop button");
        useFreshSendLog();
        startPeer({"--delay-data", "0.3"});
        reopen(kFour);
        ui::MessageBoxes::clearShown();
        watch([this] { return statusHas(successLine("a@example.com", 1, 4)); },
              [&] {
                  if (byEscape)
                      QTest::keyClick(window->Memo1, Qt::Key_Escape);
                  else
                      QTest::mouseClick(window->btnStop, Qt::LeftButton);
              });
        send();

        EXPECT_EQ(boxTexts(), QStringList{mail::kStoppedMessage});
        EXPECT_TRUE(window->isVisible());
        const mail::SendRunReport report = shownReport();
        EXPECT_TRUE(report.unknown.isEmpty());
        EXPECT_TRUE(report.failed.isEmpty());
        EXPECT_FALSE(report.notTried.isEmpty());
        EXPECT_EQ(emailsOf(report.sent) + emailsOf(report.notTried), kFourEmails);
        EXPECT_EQ(delivered(), emailsOf(report.sent));

        window->PageControl1->setCurrentWidget(window->TabSheet2);
        ASSERT_TRUE(window->btnTickNotMailed->isEnabled());
        QTest::mouseClick(window->btnTickNotMailed, Qt::LeftButton);
        EXPECT_EQ(tickedEmails(), emailsOf(report.notTried));
        ui::MessageBoxes::clearShown();
        send();
        EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
        QStringList all = delivered();
        all.sort();
        EXPECT_EQ(all, kFourEmails);
    }
}

TEST_F(RunWhileWatching, StopWithASilentServerCountsTheMessageInFlightUnknownOnce) {
    startPeer({"--silent-after", "1"});
    openWindow(kFour);
    // Stop while b's message is on its way (its text has been encoded).
    watch(
        [this] {
            return statusHas(successLine("a@example.com", 1, 4)) &&
                   statusLines().count("Status: Encoding text") >= 2;
        },
        [this] { QTest::mouseClick(window->btnStop, Qt::LeftButton); });
    send();

    EXPECT_EQ(boxTexts(), QStringList{mail::kStoppedMessage});
    const mail::SendRunReport report = shownReport();
    EXPECT_EQ(emailsOf(report.sent), QStringList{"a@example.com"});
    // Given up on after Stop, not failed by the reply time limit.
    EXPECT_EQ(emailsOf(report.unknown), QStringList{"b@example.com"});
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(emailsOf(report.notTried), (QStringList{"c@example.com", "d@example.com"}));
    EXPECT_EQ(window->Sendemail1->text(), "Send");
    EXPECT_FALSE(ui::HourglassCursor::active());

    // "Also the failed and unknown ones" adds b to the not-tried.
    window->chkAlsoFailed->setChecked(true);
    QTest::mouseClick(window->btnTickNotMailed, Qt::LeftButton);
    EXPECT_EQ(tickedEmails(), (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
}

// Refusals through the window with a real server; the waits pass on the test's clock.
TEST_F(RunWhileWatching, TemporaryRefusalsQuotasAndDroppedConnectionsEndAsTheServerSays) {
    struct Case {
        const char* name;
        QStringList peerOptions;
        QStringList boxes;
        QStringList sent;
        QStringList failed;
        QStringList notTried;
        int waits;
        int connects;
    };
    const Case cases[] = {
        {"4xx, then accepted",
         {"--refuse-times", "b@example.com", "1", "451 4.3.0 Try again later"},
         {mail::kEmailSuccessfulMessage},
         kFourEmails,
         {},
         {},
         1,
         1},
        {"4xx four times: failed",
         {"--refuse-times", "b@example.com", "4", "450 4.2.1 Busy"},
         {mail::kSomeFailedQuestion},
         {"a@example.com", "c@example.com", "d@example.com"},
         {"b@example.com"},
         {},
         3,
         1},
        {"421 and a closed connection, then accepted",
         {"--refuse-times", "c@example.com", "1", "421 4.7.0 Closing, try later"},
         {mail::kEmailSuccessfulMessage},
         kFourEmails,
         {},
         {},
         1,
         2},
        {"a sending quota",
         {"--refuse-times", "b@example.com", "1", "550 5.4.5 Daily user sending limit exceeded"},
         {QString(mail::kQuotaMessage) + "550 5.4.5 Daily user sending limit exceeded"},
         {"a@example.com"},
         {},
         {"b@example.com", "c@example.com", "d@example.com"},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useFreshSendLog();
        startPeer(c.peerOptions);
        reopen(kFour);
        InstantClock clock;
        window->runClock = &clock;
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(ui::Answer::No);
        send();
        EXPECT_EQ(boxTexts(), c.boxes);
        EXPECT_EQ(delivered(), c.sent);
        EXPECT_EQ(clock.waitsMs.size(), c.waits);
        EXPECT_EQ(statusLines().count("Status: Connected."), c.connects);
        EXPECT_EQ(statusLines().filter(QRegularExpression("^Waiting \\d+ s before trying ")).size(),
                  c.waits);
        if (!c.notTried.isEmpty()) {
            const mail::SendRunReport report = shownReport();
            EXPECT_EQ(emailsOf(report.sent), c.sent);
            EXPECT_EQ(emailsOf(report.notTried), c.notTried);
            QTest::mouseClick(window->btnTickNotMailed, Qt::LeftButton);
            EXPECT_EQ(tickedEmails(), c.notTried);
        } else {
            EXPECT_FALSE(window->runReport);
        }
    }
}

TEST_F(RunWhileWatching, AConnectionThatCannotBeRemadeIsReportedAfterItsWarning) {
    startPeer({"--drop-after", "1", "--stop-listening"});
    openWindow(kFour);
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kReconnectFailedMessage});
    const mail::SendRunReport report = shownReport();
    EXPECT_EQ(window->runReport->findChild<QLabel*>("lblEnd")->text().left(40),
              RunEndText(mail::SendRunReport::End::ReconnectFailed).left(40));
    EXPECT_EQ(emailsOf(report.sent), QStringList{"a@example.com"});
    // b's transaction met the connection dropped at its MAIL, before the end of its message
    // was written: not sent, never a failure; c was at hand when the connection could not be
    // remade: it got nothing and is not tried, like d.
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_TRUE(report.unknown.isEmpty());
    EXPECT_EQ(emailsOf(report.notTried),
              (QStringList{"b@example.com", "c@example.com", "d@example.com"}));
    QTest::mouseClick(window->btnTickNotMailed, Qt::LeftButton);
    EXPECT_EQ(tickedEmails(), emailsOf(report.notTried));
}

// The window's run through the same mailing unit: a tenant without SMTP AUTH refuses the
// sign-in once, the run ends before the next client with the cause and what to turn on, and
// the report lists every client as not tried.
TEST_F(RunWhileWatching, ARefusedSignInEndsTheRunOnceWithWhatToTurnOn) {
    const QString reply =
        "535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
        "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information.";
    startPeer({"--refuse-auth", reply});
    setup.Type = "Simple Login";
    setup.Username = "ann@tenant.example";
    setup.Password = "app password";
    openWindow(kFour);
    send();
    const QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QString(mail::kLoginRefusedMessage) + reply + "\r"))
        << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains("turned off for the whole organisation (tenant)"));
    EXPECT_TRUE(boxes[0].contains("Authenticated SMTP"));
    EXPECT_EQ(peer->authAttempts(), 1);
    EXPECT_TRUE(delivered().isEmpty());
    const mail::SendRunReport report = shownReport();
    EXPECT_EQ(window->runReport->findChild<QLabel*>("lblEnd")->text().left(40),
              RunEndText(mail::SendRunReport::End::LoginRefused).left(40));
    EXPECT_TRUE(report.failed.isEmpty());
    EXPECT_EQ(emailsOf(report.notTried), kFourEmails);
}

TEST_F(RunWhileWatching, EscapeOutsideARunKeepsTheWindowAndItsMailing) {
    openWindow({{"A", "a@example.com"}});
    window->dbeSubject->setText("Spring news");
    window->Memo1->setPlainText("Dear [FULLNAME]");
    for (QWidget* focus :
         {static_cast<QWidget*>(window->dbeSubject), static_cast<QWidget*>(window->Memo1),
          static_cast<QWidget*>(window->lst1)}) {
        QTest::keyClick(focus, Qt::Key_Escape);
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(window->dbeSubject->text(), "Spring news");
    EXPECT_EQ(window->Memo1->toPlainText(), "Dear [FULLNAME]");
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
}

TEST_F(RunWhileWatching, ThePaceIsRememberedForTheUserAndKeptByTheRun) {
    startPeer();
    openWindow({{"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}});
    EXPECT_EQ(window->spnPace->value(), 0);
    window->spnPace->setValue(2);
    InstantClock clock;
    window->runClock = &clock;
    send();
    EXPECT_EQ(peer->messageCount(), 3);
    EXPECT_EQ(clock.waitsMs, (QList<qint64>{30000, 30000}));

    reopen({{"A", "a@example.com"}});
    EXPECT_EQ(window->spnPace->value(), 2);
}
