// The checks before a mailing's first message, in the composition window: a placeholder
// that names nothing (sent as typed only on Yes), the question about clients without a value and
// its three answers, and each client's own attachment (one missing, one a link out of its folder).
// Real widgets, a real database file, a real SMTP peer on loopback and the real send log.

#include "EmailClientsFixture.h"

#include "forms/MessagePreview.h"
#include "mail/SendLog.h"
#include "mail/SendRun.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using testsupport::Client;

namespace {

// "Dr." is a title only: the client has no first name.
const QList<Client> kClients = {
    {"Ann Ash", "ann@example.com"}, {"Dr.", "doc@example.com"}, {"Cid Cole", "cid@example.com"}};

}  // namespace

class MailingChecksWindow : public EmailClientsFixture {
protected:
    void compose(const QString& subject, const QString& body) {
        window->dbeSubject->setText(subject);
        window->Memo1->setPlainText(body);
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString logPath() const { return dir.filePath("state/tessaly/send-log.sqlite"); }
};

// Named with the placeholders there are; No sends nothing and opens no log, Yes sends the
// words as typed (a tag such as "[URGENT]" is meant so). Bracketed text of another shape is
// never asked about.
TEST_F(MailingChecksWindow, APlaceholderThatNamesNothingIsNamedAndSentAsTypedOnlyOnYes) {
    startPeer();
    openWindow(kClients);
    compose("[URGENT] News", "Dear [FULNAME], see [1] and [sic]");
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    send();
    EXPECT_EQ(boxTexts(),
              QStringList{"The placeholders [URGENT] and [FULNAME] name nothing. The "
                          "placeholders there are: [FULLNAME], [DATE], [TIME], [FIRSTNAME], "
                          "[LASTNAME], [ID] and [EMAIL].\r\rSend them as typed? No sends "
                          "nothing."});
    EXPECT_EQ(ui::MessageBoxes::shown().last().kind, ui::BoxKind::Confirmation);
    EXPECT_EQ(peer->messageCount(), 0);
    EXPECT_FALSE(QFile::exists(logPath()));

    ui::MessageBoxes::clearShown();
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    send();
    ASSERT_EQ(peer->messageCount(), kClients.size());
    const auto first = peer->messages().first();
    EXPECT_EQ(first.mime["subject"].toString(), "[URGENT] News");
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(first.mime, 0)).trimmed(),
              "Dear [FULNAME], see [1] and [sic]");
}

// Asked once, naming the client; Yes sends it with the value empty, No unticks the client and
// sends to the rest, Cancel sends nothing.
TEST_F(MailingChecksWindow, ClientsWithoutAValueAreAskedAboutOnceWithThreeAnswers) {
    startPeer();
    openWindow(kClients);
    struct Case {
        ui::Answer answer;
        QStringList delivered;
    };
    const QList<Case> cases = {
        {ui::Answer::Cancel, {}},
        {ui::Answer::No, {"ann@example.com", "cid@example.com"}},
        {ui::Answer::Yes, {"ann@example.com", "cid@example.com", "doc@example.com"}},
    };
    int before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.answer));
        useFreshSendLog();
        window->recipients.setAllTicked(true);
        compose("Hello [FIRSTNAME]", "Dear [FIRSTNAME]");
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(c.answer);
        send();
        QStringList questions;
        for (const ui::ShownBox& box : ui::MessageBoxes::shown())
            if (box.text.contains("have no")) questions.append(box.text);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_EQ(questions[0], QString("1 ticked clients have no FIRSTNAME: send with it empty, "
                                        "untick them, or cancel\r\r%1 Dr. <doc@example.com>\r\r"
                                        "Yes sends with it empty, No unticks them.")
                                    .arg(ids[1]));
        QStringList got;
        const auto messages = peer->messages();
        for (int i = before; i < messages.size(); ++i) got += messages[i].rcptTos;
        before = int(messages.size());
        EXPECT_EQ(got, c.delivered);
        if (c.answer == ui::Answer::No) {
            EXPECT_FALSE(window->recipients.IsTicked(2));  // the list goes by name: Dr. last
            EXPECT_TRUE(statusLines().contains("Skipped: doc@example.com (no FIRSTNAME)"));
        }
    }
    // Yes: the title-only client got the message with the value empty.
    const auto last = peer->messages().last();
    EXPECT_EQ(last.rcptTos, QStringList{"doc@example.com"});
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(last.mime, 0)).trimmed(), "Dear");
}

// One client's file is missing, one is a link out of the folder: OK unticks both and the
// third gets its own file, recorded with its digest; Cancel sends nothing.
TEST_F(MailingChecksWindow, EachClientsOwnAttachmentIsCheckedBeforeTheFirstMessage) {
    startPeer();
    openWindow(kClients);
    const QString ann = writeFile(QString("invoices/%1.txt").arg(ids[0]), "invoice of Ann");
    const QString secret = writeFile("secret.txt", "PRIVATE KEY");
    ASSERT_TRUE(QFile::link(secret, dir.filePath(QString("invoices/%1.txt").arg(ids[2]))));
    compose("Your invoice", "Dear [FULLNAME]");
    // The Attach button takes a typed name with a placeholder; one without names no file.
    ui::FileDialogs::queueAnswer({dir.filePath("invoices/nothing.txt")});
    ui::FileDialogs::queueAnswer({dir.filePath("invoices/[ID].txt")});
    window->Button3->click();
    window->Button3->click();
    ASSERT_EQ(ui::FileDialogs::requests().size(), 2);
    EXPECT_TRUE(ui::FileDialogs::requests()[0].anyName);
    EXPECT_EQ(boxTexts(), QStringList{"There is no file " + dir.filePath("invoices/nothing.txt") +
                                      ". A name that holds a placeholder, such as [ID].pdf, "
                                      "names each client's own file."});
    EXPECT_EQ(window->AttachmentList, QStringList{dir.filePath("invoices/[ID].txt")});
    EXPECT_EQ(window->dbeAttach->text(), dir.filePath("invoices/[ID].txt"));
    // The preview shows the first ticked client's own file.
    QTest::mouseClick(window->btnPreview, Qt::LeftButton);
    ASSERT_TRUE(window->previewWindow);
    EXPECT_EQ(window->previewWindow->lblAttachments->text(),
              QString("%1.txt (14 bytes)").arg(ids[0]));
    window->previewWindow->close();

    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::Ok}) {
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(answer);
        send();
        const QList<ui::ShownBox> shown = ui::MessageBoxes::shown();
        ASSERT_GE(shown.size(), 2);
        EXPECT_EQ(shown[1].kind, ui::BoxKind::OkCancel);
        EXPECT_TRUE(
            shown[1].text.startsWith("2 ticked clients cannot be sent their own "
                                     "attachment:\r\r"))
            << shown[1].text.toStdString();
        EXPECT_TRUE(
            shown[1].text.contains(QString("%1 Dr. <doc@example.com>: %2 is not there")
                                       .arg(ids[1])
                                       .arg(dir.filePath(QString("invoices/%1.txt").arg(ids[1])))));
        EXPECT_TRUE(
            shown[1].text.contains(QString("%1 Cid Cole <cid@example.com>: %2 leads out "
                                           "of its folder")
                                       .arg(ids[2])
                                       .arg(dir.filePath(QString("invoices/%1.txt").arg(ids[2])))));
        if (answer == ui::Answer::Cancel) {
            EXPECT_EQ(peer->messageCount(), 0);
        }
    }
    ASSERT_EQ(peer->messageCount(), 1);
    const auto message = peer->messages()[0];
    EXPECT_EQ(message.rcptTos, QStringList{"ann@example.com"});
    EXPECT_EQ(message.mime["parts"].toArray()[0].toObject()["filename"].toString(),
              QString("%1.txt").arg(ids[0]));
    EXPECT_EQ(bulktest::partContent(message.mime, 0), "invoice of Ann");

    const mail::SendLog log(logPath());
    const QList<mail::MailingEntry> mailings = log.mailings(0);
    ASSERT_EQ(mailings.size(), 1);
    const QList<mail::LoggedAttachment> files = log.clientAttachments(mailings[0].id, ids[0]);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0].path, ann);
    EXPECT_EQ(files[0].digest, mail::FileDigest(ann));
}
