// Mailings as files in the composition window, and the test message to the operator: a draft
// saved by Thunderbird opened through the File menu (its HTML read by Qt's rich-text document)
// and sent as a formatted mailing with its picture, attachment and Reply-To; a mailing saved
// and opened again; "Send a test to me" on the wire from a real loopback peer, leaving no
// trace in the send log.

#include "EmailClientsFixture.h"
#include "PeerProcess.h"

#include "ModalHelper.h"
#include "forms/GetText.h"
#include "mail/MailingFile.h"
#include "mail/SendLog.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>

using testsupport::Client;

namespace {

const QList<Client> kTwo = {{"Ann Ash", "ann@example.com"}, {"Bob Bow", "bob@example.com"}};

}  // namespace

class MailingFiles : public EmailClientsFixture {
protected:
    QString copyFixture(const char* name) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(QStringLiteral(MAIL_DATA_DIR "/") + name, path));
        return path;
    }
    void openThroughMenu(const QString& path) {
        ui::FileDialogs::queueAnswer({path});
        window->OpenMailing1->trigger();
    }
    // The folder question and the folder dialog, as the person answers them.
    QStringList boxesButFolderQuestion() const {
        QStringList boxes = boxTexts();
        boxes.removeIf([](const QString& text) { return text.startsWith("Save the message's"); });
        return boxes;
    }
};

TEST_F(MailingFiles, TheFileMenuAndToolBarOfferTheNewCommandsBeforeClose) {
    openWindow(kTwo);
    QStringList captions;
    for (QAction* item : window->File1->actions())
        if (!item->isSeparator()) captions.append(item->text());
    EXPECT_EQ(captions, (QStringList{"&Send email", "&Insert Parameter", "&Open Mailing...",
                                     "Save Mailing &As...", "Send a &test to me", "&Close"}));
    QStringList buttons;
    for (QAction* button : window->JvToolBar1->actions()) buttons.append(button->text());
    EXPECT_EQ(buttons,
              (QStringList{"Send Email", "Insert Parameter", "Send a test to me", "Close"}));
    // Its own row under the sender's.
    EXPECT_EQ(window->dbeReplyTo->x(), window->dbeFrom->x());
    EXPECT_GT(window->dbeReplyTo->y(), window->dbeFrom->geometry().bottom());
    EXPECT_TRUE(window->dbeReplyTo->text().isEmpty());
}

TEST_F(MailingFiles, AThunderbirdDraftOpensAndGoesOutFormattedWithItsPictureAndAttachment) {
    startPeer();
    openWindow({{"Ann Ash", "ann@example.com"}});
    const QString eml = copyFixture("thunderbird-draft.eml");
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);  // the folder beside it
    openThroughMenu(eml);
    EXPECT_EQ(boxTexts(), QStringList{"Save the message's pictures and attachments in \"" +
                                      dir.filePath("thunderbird-draft files") +
                                      "\"? No chooses another folder."});

    EXPECT_EQ(window->dbeSubject->text(), QString::fromUtf8("Einladung für [FIRSTNAME]"));
    EXPECT_EQ(window->dbeReplyTo->text(), "Front Desk <desk@example.com>");
    EXPECT_TRUE(window->formattedBody());
    EXPECT_FALSE(window->memFormatted->isHidden());
    EXPECT_TRUE(window->Memo1->isHidden());
    const QString markdown = window->bodyMarkdown();
    EXPECT_TRUE(markdown.contains("**herzlich**")) << markdown.toStdString();
    EXPECT_TRUE(markdown.contains("[Programm](https://example.com/programm)"));
    const QString parts = dir.filePath("thunderbird-draft files");
    EXPECT_TRUE(QFileInfo(QDir(parts).filePath("logo.png")).isFile());
    EXPECT_EQ(
        window->AttachmentList,
        QStringList{QDir(parts).absoluteFilePath(QString::fromUtf8("Preisliste für 2027.pdf"))});

    send();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1) << boxesButFolderQuestion().join('\n').toStdString();
    const QJsonObject& mime = messages[0].mime;
    EXPECT_EQ(mime["subject"].toString(), QString::fromUtf8("Einladung für Ann"));
    EXPECT_EQ(mime["reply_to"].toArray(),
              (QJsonArray{QJsonArray{"Front Desk", "desk@example.com"}}));
    const QJsonObject tree = mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeShape(tree),
              "multipart/mixed(multipart/alternative(text/plain,multipart/related("
              "text/html,image/png)),application/pdf)");
    const QString plain = testpeers::mimeChild(testpeers::mimeChild(tree, 0), 0)["text"].toString();
    EXPECT_TRUE(plain.contains("Liebe Ann,")) << plain.toStdString();
    EXPECT_TRUE(plain.contains("Programm <https://example.com/programm>")) << plain.toStdString();
    const QString html =
        testpeers::mimeChild(testpeers::mimeChild(testpeers::mimeChild(tree, 0), 1), 0)["text"]
            .toString();
    EXPECT_TRUE(html.contains("<strong>herzlich</strong>")) << html.toStdString();
    EXPECT_TRUE(html.contains("src=\"cid:")) << html.toStdString();
    EXPECT_EQ(testpeers::mimeChild(tree, 1)["filename"].toString(),
              QString::fromUtf8("Preisliste für 2027.pdf"));
}

TEST_F(MailingFiles, AMessagesPartsGoToTheFolderChosenOrNothingOpens) {
    openWindow(kTwo);
    const QString eml = copyFixture("applemail-draft.eml");
    const QString chosen = dir.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    ui::FileDialogs::queueAnswer({eml});
    ui::FileDialogs::queueAnswer({chosen});
    window->OpenMailing1->trigger();
    EXPECT_TRUE(boxesButFolderQuestion().isEmpty()) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(
        window->AttachmentList,
        (QStringList{QDir(chosen).absoluteFilePath("x"),
                     QDir(chosen).absoluteFilePath(QString::fromUtf8("Bestellung März.pdf"))}));
    EXPECT_TRUE(window->bodyMarkdown().contains("*Preise*"))
        << window->bodyMarkdown().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("applemail-draft files")));

    // Cancel at the question, or at the folder dialog: nothing changes.
    window->dbeSubject->setText("kept");
    ui::MessageBoxes::queueAnswer(ui::Answer::Cancel);
    openThroughMenu(eml);
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    ui::FileDialogs::queueAnswer({eml});
    ui::FileDialogs::queueAnswer({});
    window->OpenMailing1->trigger();
    EXPECT_EQ(window->dbeSubject->text(), "kept");
    EXPECT_EQ(QDir(chosen).entryList(QDir::Files).size(), 3);
}

TEST_F(MailingFiles, AFormattedMailingFindsItsPicturesBesideItsFile) {
    startPeer();
    openWindow({{"Ann Ash", "ann@example.com"}});
    const QString folder = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5Erk"
        "Jggg==");
    QFile picture(QDir(folder).filePath("logo.png"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write(png);
    picture.close();
    mail::SaveMailingFile(
        QDir(folder).filePath("news.mailing"),
        {"News", "", {}, 0, {}, true, "Hello **[FIRSTNAME]**\n\n![Logo](logo.png)\n"});
    openThroughMenu(QDir(folder).filePath("news.mailing"));
    EXPECT_TRUE(window->formattedBody());
    send();
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1) << boxTexts().join('\n').toStdString();
    const QJsonObject tree = messages[0].mime["tree"].toObject();
    EXPECT_EQ(testpeers::mimeShape(tree),
              "multipart/alternative(text/plain,multipart/related(text/html,image/png))");
    EXPECT_EQ(QByteArray::fromBase64(
                  testpeers::mimeChild(testpeers::mimeChild(tree, 1), 1)["payload_base64"]
                      .toString()
                      .toLatin1()),
              png);
}

TEST_F(MailingFiles, ASavedMailingOpensAgainAsItWasSaved) {
    openWindow(kTwo);
    window->dbeSubject->setText("Prices for [FULLNAME]");
    window->Memo1->setPlainText("Dear [FULLNAME],\nsee attached.\n");
    window->dbeReplyTo->setText("desk@example.com");
    window->AttachmentList = {"/srv/a, b.pdf"};
    window->spnPace->setValue(40);
    ui::FileDialogs::queueAnswer({dir.filePath("prices")});
    window->SaveMailing1->trigger();
    ASSERT_TRUE(QFileInfo::exists(dir.filePath("prices.mailing")));

    window->dbeSubject->setText("other");
    window->Memo1->setPlainText("other");
    window->dbeReplyTo->clear();
    window->AttachmentList.clear();
    window->spnPace->setValue(0);
    openThroughMenu(dir.filePath("prices.mailing"));
    EXPECT_EQ(window->dbeSubject->text(), "Prices for [FULLNAME]");
    EXPECT_EQ(window->Memo1->toPlainText(), "Dear [FULLNAME],\nsee attached.\n");
    EXPECT_FALSE(window->formattedBody());
    EXPECT_EQ(window->dbeReplyTo->text(), "desk@example.com");
    EXPECT_EQ(window->AttachmentList, QStringList{"/srv/a, b.pdf"});
    EXPECT_EQ(window->dbeAttach->text(), "/srv/a, b.pdf");
    EXPECT_EQ(window->spnPace->value(), 40);

    // A file that is no mailing is named in a warning, and the fields stay.
    const QString notes = dir.filePath("notes.txt");
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just words\n");
    f.close();
    openThroughMenu(notes);
    EXPECT_EQ(boxTexts().size(), 1);
    EXPECT_TRUE(boxTexts().value(0).contains(notes)) << boxTexts().join('\n').toStdString();
    EXPECT_EQ(window->dbeSubject->text(), "Prices for [FULLNAME]");
}

// A formatted body typed in the formatted editor is saved as its Markdown, and opens again
// into that editor, whatever the window showed meanwhile.
TEST_F(MailingFiles, AFormattedMailingIsSavedAsItsMarkdownAndOpensInTheFormattedEditor) {
    openWindow(kTwo);
    window->PageControl1->setCurrentWidget(window->TabSheet3);
    window->FormattedMessage1->trigger();
    window->activateWindow();
    window->memFormatted->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClicks(window->memFormatted, "Dear ");
    QTest::keyClick(window->memFormatted, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(window->memFormatted, "[FIRSTNAME]");
    ui::FileDialogs::queueAnswer({dir.filePath("formatted")});
    window->SaveMailing1->trigger();
    const std::optional<mail::ComposeDraft> saved = mail::OpenMailingFile(
        dir.filePath("formatted.mailing"), [] { return std::optional<QString>(); }, {});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->formatted);
    EXPECT_EQ(saved->markdown.trimmed(), "Dear **[FIRSTNAME]**") << saved->markdown.toStdString();

    window->memFormatted->clear();
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);  // drop the (no longer any) formatting
    window->FormattedMessage1->trigger();
    ASSERT_FALSE(window->formattedBody());
    window->Memo1->setPlainText("plain meanwhile");
    openThroughMenu(dir.filePath("formatted.mailing"));
    EXPECT_TRUE(window->formattedBody());
    EXPECT_FALSE(window->memFormatted->isHidden());
    EXPECT_TRUE(window->Memo1->isHidden());
    EXPECT_EQ(window->bodyMarkdown().trimmed(), "Dear **[FIRSTNAME]**");
}

TEST_F(MailingFiles, ATestGoesToTheSenderOnlyFilledForTheClientAtTheCursorAndIsNotLogged) {
    startPeer();
    openWindow(kTwo);
    window->dbeSubject->setText("Prices for [FULLNAME]");
    window->Memo1->setPlainText("Dear [FULLNAME]");
    window->dbeReplyTo->setText("Desk <desk@example.com>");
    window->lst1->setCurrentIndex(window->lst1->model()->index(1, 0));
    const QString client = window->recipients.rows().at(1).fullName;
    const QString sender = window->dbeFrom->text();

    QString offered;
    ASSERT_TRUE(driveModal<TfrmGetText>([&] { window->btnSendTest->trigger(); },
                                        [&](TfrmGetText& prompt) {
                                            offered = prompt.dbeText->text();
                                            prompt.Button1->click();
                                        }));
    EXPECT_EQ(boxTexts(), QStringList{"The test email has been sent"});
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].rcptTos, QStringList{offered});
    EXPECT_TRUE(sender.contains(offered)) << offered.toStdString();
    EXPECT_EQ(messages[0].mime["to"].toArray(), QJsonArray{offered});
    EXPECT_EQ(messages[0].mime["subject"].toString(), "[TEST] Prices for " + client);
    EXPECT_EQ(QString::fromUtf8(bulktest::partContent(messages[0].mime, 0)), "Dear " + client);
    EXPECT_EQ(messages[0].mime["reply_to"].toArray(),
              (QJsonArray{QJsonArray{"Desk", "desk@example.com"}}));

    // Nothing in the send log: the mailing itself then goes to both clients.
    EXPECT_FALSE(QFileInfo::exists(mail::SendLog::DefaultPath()));
    send();
    EXPECT_EQ(delivered(), (QStringList{offered, window->recipients.rows().at(0).email,
                                        window->recipients.rows().at(1).email}));
}

TEST_F(MailingFiles, ATestToAnotherTypedAddressOrNoneAndABadReplyTo) {
    startPeer();
    openWindow(kTwo);
    window->dbeSubject->setText("Hi");
    const auto answer = [&](const QString& typed) {
        return driveModal<TfrmGetText>([&] { window->SendTest1->trigger(); },
                                       [&](TfrmGetText& prompt) {
                                           prompt.dbeText->setText(typed);
                                           prompt.Button1->click();
                                       });
    };
    ASSERT_TRUE(answer("me@example.org"));
    ASSERT_TRUE(answer(""));  // nothing typed: no test, no box
    window->dbeReplyTo->setText("a@example.com, b@example.com");
    ASSERT_TRUE(answer("me@example.org"));
    const QStringList boxes = boxTexts();
    ASSERT_EQ(boxes.size(), 2) << boxes.join('\n').toStdString();
    EXPECT_EQ(boxes[0], "The test email has been sent");
    EXPECT_TRUE(boxes[1].startsWith("The Reply-To \"a@example.com, b@example.com\" cannot be used"))
        << boxes[1].toStdString();
    EXPECT_EQ(delivered(), QStringList{"me@example.org"});
}
