// A mailing in the composition window on a German desktop: its question, status lines,
// failure lines and closing question in German, numbers in German digits; the send log, the
// History window's source and the message on the wire keep their English or stored texts.

#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "ModalHelper.h"
#include "forms/EmailFailedShow.h"
#include "forms/History.h"
#include "mail/Mailing.h"
#include "mail/SendLog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace {

QStringList rowOf(const QTableWidget* grid, int row) {
    QStringList cells;
    for (int column = 0; column < grid->columnCount(); ++column)
        cells.append(grid->item(row, column) ? grid->item(row, column)->text() : QString());
    return cells;
}

// A recipient text that names two mailboxes: the mailing's own refusal, kept in the log.
const char* const kTwoAddresses = "b@example.com, x@example.com";

// What the run shows and keeps, in the language of the environment (LANG).
struct Expected {
    QString question;
    QString bigQuestion;  // the question for 1234 clients
    QStringList lines;    // the status lines of the run, newest first
    QString closing;
    QString failedOutcome;  // in the History window
    QString ourReasonStart;
    QString ourReason;    // in the History window, the network layer's words within it too
    QString reportStart;  // the failed-address report, our reason first
};

Expected expectedIn(bool german) {
    if (german)
        return {QString::fromUtf8("„Neue Preise“ an 3 Kunden senden?"),
                QString::fromUtf8("„Neue Preise“ an 1.234 Kunden senden?"),
                {"Fehlgeschlagen: c@example.com: 5.1.1 Mailbox unavailable",
                 QString::fromUtf8("Fehlgeschlagen: ") + kTwoAddresses +
                     ": Die Nachricht wurde nicht gesendet: ",
                 "E-Mail erfolgreich gesendet: a@example.com (1 von 3)"},
                QString::fromUtf8("Einige E-Mails konnten nicht gesendet werden. Möchten Sie eine "
                                  "Liste der E-Mail-Adressen sehen, an die nicht gesendet werden "
                                  "konnte?"),
                "fehlgeschlagen",
                "Die Nachricht wurde nicht gesendet: ",
                QString::fromUtf8("Die Nachricht wurde nicht gesendet: „") + kTwoAddresses +
                    QString::fromUtf8("“ enthält 2 Adressen, die E-Mail eines Kunden darf aber "
                                      "nur eine enthalten."),
                QString(kTwoAddresses) + " (Die Nachricht wurde nicht gesendet: "};
    return {"Send \"Neue Preise\" to 3 clients?",
            "Send \"Neue Preise\" to 1,234 clients?",
            {"Failed: c@example.com: 5.1.1 Mailbox unavailable",
             QString("Failed: ") + kTwoAddresses + ": The message was not sent: ",
             "Email successfully sent: a@example.com (1 of 3)"},
            QString::fromLatin1(mail::kSomeFailedQuestion),
            "failed",
            "The message was not sent: ",
            QString("The message was not sent: '") + kTwoAddresses +
                "' holds 2 addresses, but a client's Email may hold only one.",
            QString(kTwoAddresses) + " (The message was not sent: "};
}

class MailingInGerman : public EmailClientsFixture {};

// Run only inside runThisProgram().
TEST_F(MailingInGerman, DISABLED_ShownInTheLanguageKeptAsWritten) {
    testsupport::startAsTheDesktopAsks();
    const Expected expected = expectedIn(qEnvironmentVariable("LANG").startsWith("de"));
    EXPECT_EQ(mail::SendQuestion("Neue Preise", 1234), expected.bigQuestion);

    startPeer({"--refuse", "c@example.com"});
    openWindow({{"A", "a@example.com"}, {"B", kTwoAddresses}, {"C", "c@example.com"}});
    window->dbeSubject->setText("Neue Preise");
    window->Memo1->setPlainText("Dear [FULLNAME]");
    ui::MessageBoxes::queueAnswerFirst(ui::Answer::Yes);  // the question before Send
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);       // the report of the failed addresses
    QString report;
    EXPECT_TRUE(driveModal<TfrmEmailFailedShow>(
        [&] { window->btnNew->trigger(); },
        [&](TfrmEmailFailedShow& shown) { report = shown.cList->toPlainText(); }));
    EXPECT_TRUE(report.startsWith(expected.reportStart)) << report.toStdString();

    const QList<ui::ShownBox> boxes = ui::MessageBoxes::shown();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0].text, expected.question);
    EXPECT_EQ(boxes[1].text, expected.closing);
    const QStringList lines = window->dbeStatus->toPlainText().split(u'\n').filter(
        QRegularExpression("^(E-Mail|Email|Failed|Fehlgeschlagen)"));
    ASSERT_EQ(lines.size(), 3) << window->dbeStatus->toPlainText().toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(lines[i].startsWith(expected.lines[i])) << lines[i].toStdString();

    // The message as typed, nothing of the desktop's language in it.
    ASSERT_EQ(peer->messages().size(), 1);
    EXPECT_EQ(peer->messages()[0].mime["subject"].toString(), "Neue Preise");

    // The log keeps the English reason; the History window shows it in the reader's language,
    // and the server's words as they came.
    window.reset();
    mail::SendLog log(dir.filePath("state/tessaly/send-log.sqlite"));
    const QList<mail::AttemptEntry> attempts = log.attempts(log.mailings(0)[0].id);
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_TRUE(attempts[1].reply.startsWith("The message was not sent: "))
        << attempts[1].reply.toStdString();
    EXPECT_EQ(mail::OutcomeText(attempts[1].outcome), "failed");
    TfrmHistory history(log);
    ASSERT_EQ(history.grdClients->rowCount(), 3);
    const QStringList ours = rowOf(history.grdClients, 1);
    EXPECT_EQ(ours[2], expected.failedOutcome);
    EXPECT_TRUE(ours[3].startsWith(expected.ourReasonStart)) << ours[3].toStdString();
    EXPECT_EQ(ours[3], expected.ourReason);
    EXPECT_EQ(attempts[1].reply.toStdString(), expectedIn(false).ourReason.toStdString());
    const QStringList servers = rowOf(history.grdClients, 2);
    EXPECT_EQ(servers[3], attempts[2].reply);

    // Its export is for spreadsheets and scripts: the outcome and reason as kept.
    const QString csv = dir.filePath("clients.csv");
    ui::FileDialogs::queueAnswer({csv});
    history.btnExport->click();
    QFile exported(csv);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    EXPECT_TRUE(bytes.contains(",failed,\"The message was not sent: ")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("fehlgeschlagen")) << bytes.toStdString();
}

TEST_F(MailingInGerman, QuestionsAndLinesFollowTheLanguageTheLogStaysEnglish) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(
            testsupport::runThisProgram("MailingInGerman.DISABLED_ShownInTheLanguageKeptAsWritten",
                                        {"LC_ALL=", language}, &output),
            0)
            << language << "\n"
            << output.toStdString();
    }
}

}  // namespace
