// The send history in the windows: the question before a repeated mailing, the History
// window's lists, "Tick these in a new mailing" and the CSV export. Real widgets, a real
// database file, a real SMTP peer on loopback and the real send log.

#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "forms/History.h"
#include "mail/SendLog.h"
#include "mail/SendLogRecorder.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using testsupport::Client;

namespace {

const QList<Client> kClients = {
    {"A", "a@example.com"}, {"B", "b@example.com"}, {"C", "c@example.com"}, {"D", "d@example.com"}};

QString today() { return QDate::currentDate().toString("yyyy-MM-dd"); }

QStringList rowOf(const QTableWidget* grid, int row) {
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column)
        cells.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return cells;
}

}  // namespace

class HistoryInWindows : public EmailClientsFixture {
protected:
    QString logPath() const { return dir.filePath("state/tessaly/send-log.sqlite"); }

    QList<bool> ticks() const {
        QList<bool> list;
        for (const mail::RecipientRow& row : window->recipients.rows()) list.append(row.ticked);
        return list;
    }
};

TEST_F(HistoryInWindows, ARepeatedMailingAsksOnceAndYesNoAndCancelDoWhatTheySay) {
    startPeer();
    openWindow(kClients);
    window->dbeSubject->setText("News");
    window->Memo1->setPlainText("Dear [FULLNAME]");
    untick(2);
    untick(3);
    send();
    ASSERT_EQ(delivered(), (QStringList{"a@example.com", "b@example.com"}));

    struct Case {
        const char* name;
        ui::Answer answer;
        QString question;
        QStringList newlyDelivered;
        QList<bool> ticksAfter;
    };
    const Case cases[] = {
        {"cancel",
         ui::Answer::Cancel,
         "2 of the ticked clients already received this mailing on " + today() + ". Skip them?",
         {},
         {true, true, true, true}},
        {"yes",
         ui::Answer::Yes,
         "2 of the ticked clients already received this mailing on " + today() + ". Skip them?",
         {"c@example.com", "d@example.com"},
         {false, false, true, true}},
        {"no",
         ui::Answer::No,
         "4 of the ticked clients already received this mailing on " + today() + ". Skip them?",
         {"a@example.com", "b@example.com", "c@example.com", "d@example.com"},
         {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->recipients.setAllTicked(true);
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(c.answer);
        const int before = int(delivered().size());
        send();
        const QStringList texts = boxTexts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts[0], c.question);
        EXPECT_EQ(texts.count(c.question), 1);
        EXPECT_EQ(delivered().mid(before), c.newlyDelivered);
        EXPECT_EQ(ticks(), c.ticksAfter);
    }
    mail::SendLog log(logPath());
    EXPECT_EQ(log.mailings(0).size(), 3);  // the cancelled run left no entry
}

TEST_F(HistoryInWindows, TheHistoryListsMailingsAndReopensOneWithItsUnfinishedClientsTicked) {
    startPeer({"--refuse", "c@example.com"});
    const QString attachment = dir.filePath("plan.txt");
    const QString changed = dir.filePath("prices.txt");
    for (const QString& path : {attachment, changed}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first\n");
    }
    openWindow(kClients);
    window->dbeSubject->setText("Old");
    window->Memo1->setPlainText("Old news");
    untick(0);
    ui::MessageBoxes::queueAnswer(ui::Answer::No);  // no report of the failed address
    send();
    window->recipients.setAllTicked(true);
    window->dbeSubject->setText("Plans");
    window->Memo1->setPlainText("Dear [FULLNAME],\nthe plans.");
    window->AttachmentList = {attachment, changed};
    untick(3);  // d: not in this mailing at all
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    send();
    ASSERT_EQ(peer->messageCount(), 4);
    {
        QFile f(changed);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("changed\n");
    }
    window.reset();

    mail::SendLog log(logPath());
    TfrmHistory history(log);
    ASSERT_EQ(history.grdMailings->rowCount(), 2);
    EXPECT_EQ(rowOf(history.grdMailings, 0).mid(1), (QStringList{"Plans", "2", "1", "0", "0"}));
    EXPECT_EQ(rowOf(history.grdMailings, 1).mid(1), (QStringList{"Old", "2", "1", "0", "0"}));
    EXPECT_EQ(history.grdMailings->currentRow(), 0);
    ASSERT_EQ(history.grdClients->rowCount(), 3);
    const QStringList c = rowOf(history.grdClients, 2);
    EXPECT_EQ(c.mid(0, 3), (QStringList{QString::number(ids[2]), "c@example.com", "failed"}));
    EXPECT_TRUE(c[3].contains("Mailbox unavailable")) << c[3].toStdString();
    EXPECT_EQ(rowOf(history.grdClients, 0).mid(1, 3),
              (QStringList{"a@example.com", "sent", "250 Message accepted"}));

    // CSV of the chosen mailing's clients.
    const QString csvPath = dir.filePath("clients.csv");
    ui::FileDialogs::queueAnswer({csvPath});
    history.btnExport->click();
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    ASSERT_EQ(lines.size(), 5);  // header, three clients, the empty rest after the last line end
    EXPECT_EQ(lines[0],
              "\xEF\xBB\xBF"
              "Client ID,Address,Outcome,Reply,Message-ID,Time\r");  // UTF-8 for spreadsheets
    EXPECT_TRUE(lines[3].startsWith(QString("%1,c@example.com,failed,").arg(ids[2]).toUtf8()))
        << lines[3].data();

    // The clients of the older mailing follow the choice of row.
    history.grdMailings->setCurrentCell(1, 0);
    EXPECT_EQ(rowOf(history.grdClients, 0)[1], "b@example.com");

    history.grdMailings->setCurrentCell(0, 0);
    history.chkAlsoFailed->setChecked(true);
    history.btnTickThese->click();
    EXPECT_EQ(history.result(), QDialog::Accepted);
    ASSERT_TRUE(history.draft.has_value());

    // The composition window takes the draft: subject, body, the unchanged attachment, and
    // only the failed client ticked; the changed attachment is named in a warning.
    ui::MessageBoxes::clearShown();
    window = std::make_unique<TfrmEmailClients>(con, QVector<QIcon>(), [] { return true; });
    window->draft = history.draft;
    window->show();
    EXPECT_EQ(window->dbeSubject->text(), "Plans");
    EXPECT_EQ(window->Memo1->toPlainText(), "Dear [FULLNAME],\nthe plans.");
    EXPECT_EQ(window->AttachmentList, QStringList{attachment});
    EXPECT_EQ(ticks(), (QList<bool>{false, false, true, false}));
    ASSERT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts()[0].contains(changed)) << boxTexts()[0].toStdString();
}

TEST(HistoryCsv, FieldsAreQuotedWhereNeededAndNoCellRunsAsAFormula) {
    const QDateTime at = QDateTime::fromString("2026-12-14T10:00:00.000Z", Qt::ISODateWithMs);
    const QList<mail::AttemptEntry> attempts = {
        {7, "a@example.com", mail::Outcome::Sent, "250 ok, queued", "id@host", at},
        {8, "b@example.com", mail::Outcome::Failed, "550 \"no\"\r\nuser", "", at},
        {9, "c@example.com", mail::Outcome::Sending, "", "", at},
        {10, "d@example.com", mail::Outcome::Failed, "=HYPERLINK(\"x\")", "", at},
    };
    EXPECT_EQ(ClientsCsv(attempts),
              "\xEF\xBB\xBF"
              "Client ID,Address,Outcome,Reply,Message-ID,Time\r\n"
              "7,a@example.com,sent,\"250 ok, queued\",id@host,2026-12-14T10:00:00.000Z\r\n"
              "8,b@example.com,failed,\"550 \"\"no\"\"\r\nuser\",,2026-12-14T10:00:00.000Z\r\n"
              "9,c@example.com,unknown,,,2026-12-14T10:00:00.000Z\r\n"
              "10,d@example.com,failed,\"'=HYPERLINK(\"\"x\"\")\",,2026-12-14T10:00:00.000Z\r\n");
}

// A client whose message was on its way when a run ended is counted apart and named, in a
// question of its own.
TEST(RepeatQuestion, UnknownClientsAreCountedApartAndListed) {
    QTemporaryDir dir;
    mail::SendLog log(dir.filePath("log.sqlite"));
    const mail::MailingKey key{"/srv/clients.mdb", "desk@example.com", "News", "d1"};
    const qint64 first = log.beginMailing(key, "mail.example.com", "body", {},
                                          {{1, "a@example.com"}, {2, "b@example.com"}});
    log.aboutToSend(first, 1, "a@example.com", "m1@h");
    log.ended(first, 1, "a@example.com", mail::Outcome::Sent, "250 ok", "m1@h");
    log.aboutToSend(first, 2, "b@example.com", "m2@h");  // the process ended here
    log.flush();
    const qint64 other = log.beginMailing({key.databaseFile, key.from, key.subject, "d2"}, "",
                                          "other", {}, {{3, "c@example.com"}});
    log.aboutToSend(other, 3, "c@example.com", "m3@h");
    log.ended(other, 3, "c@example.com", mail::Outcome::Sent, "250 ok", "m3@h");
    log.flush();

    const QList<mail::RunClient> ticked = {{1, "a@example.com", "A"},
                                           {2, "b@example.com", "B"},
                                           {3, "c@example.com", "C"},
                                           {4, "d@example.com", "D"}};
    const mail::RepeatedClients repeated = mail::FindRepeatedClients(log, key, ticked);
    EXPECT_EQ(repeated.sent, QList<qint32>{1});
    EXPECT_EQ(repeated.unknown, QList<qint32>{2});
    EXPECT_EQ(
        mail::RepeatQuestion(repeated),
        "1 of the ticked clients already received this mailing on " + today() + ". Skip them?");
    EXPECT_EQ(mail::UnknownRepeatQuestion(repeated, ticked),
              "1 of the ticked clients may have received this mailing on " + today() +
                  " (the connection ended after their whole message had gone out, before the "
                  "server answered): b@example.com. Skip them (Yes) or send to them again (No)?");
    // A client whose address changed since is not the one who was mailed.
    const QList<mail::RunClient> moved = {{1, "new-a@example.com", "A"}};
    EXPECT_FALSE(mail::FindRepeatedClients(log, key, moved).any());
}

namespace {

// The history over a send log of its own, with no mailing yet.
class HistoryDesktop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    mail::SendLog log{dir.filePath("send-log.sqlite")};
};

TEST_F(HistoryDesktop, TabFollowsReadingOrderOverTheControlsThatTakeIt) {
    TfrmHistory history(log);
    history.show();
    history.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&history));
    history.grdMailings->setFocus();
    // Tick these and Export wait for a mailing's clients; Tab passes over them.
    const QKeySequence tab(Qt::Key_Tab);
    EXPECT_EQ(testsupport::focusPath(history, {tab, tab, tab, tab}),
              QStringList({"grdClients", "chkAlsoFailed", "btnClose", "grdMailings"}));
    for (QWidget* control : QList<QWidget*>{history.grdMailings, history.grdClients})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

TEST_F(HistoryDesktop, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TfrmHistory history(log);
        history.show();
        EXPECT_EQ(testsupport::poorContrast(history).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram().
TEST_F(HistoryDesktop, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    TfrmHistory history(log);
    history.show();
    EXPECT_EQ(history.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(testsupport::cutOffTexts(history).join(u'\n').toStdString(), "");
}

TEST_F(HistoryDesktop, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere("HistoryDesktop.DISABLED_ShownWholeInThisEnvironment",
                                            {"TESSALY_TEST_TITLE=History"},
                                            {"TESSALY_TEST_TITLE=Verlauf"});
}

}  // namespace
