// What the composition window does so that nothing is mailed by accident and nothing
// written is lost: the preview of a ticked client's message as the client reads it, the
// draft kept as it is typed and offered back at the next opening, and "Show ticked only".
// Real widgets, keys and clicks, a real database file, a real SMTP peer and the real draft
// file in the user's state folder.

#include "EmailClientsFixture.h"

#include "UnansweredQuestion.h"
#include "WaitUntil.h"
#include "forms/MessagePreview.h"
#include "forms/RecipientBar.h"
#include "mail/ComposeDraft.h"
#include "mail/Placeholders.h"
#include "mail/SendRun.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <sys/stat.h>
#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

using testsupport::Client;

namespace {

QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Types `text` into `widget` key by key, letters beyond ASCII as a keyboard layout sends them.
void typeInto(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

int modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return int(st.st_mode & 0777);
}

}  // namespace

class DraftAndPreview : public EmailClientsFixture {
protected:
    QString draftPath() const { return dir.filePath("state/tessaly/draft.json"); }
    // Closes the window as the person does, then opens a new one on the same database.
    void closeAndOpenAgain() {
        window->close();
        window.reset();
        showWindow();
    }
    bool draftHolds(const QString& subject) {
        return testsupport::waitUntil(
            [&] {
                const auto kept = mail::DraftStore(draftPath()).load();
                return kept && kept->subject == subject;
            },
            std::chrono::seconds(10));
    }
    TfrmMessagePreview* preview() const { return window->previewWindow.data(); }
    QString shownText() const {
        QStringList all;
        for (QLabel* l : {preview()->lblFrom, preview()->lblTo, preview()->lblDate,
                          preview()->lblSubject, preview()->lblAttachments})
            all.append(l->text());
        return all.join('\n') + '\n' + preview()->memPreview->toPlainText();
    }
};

// The preview shows a ticked client's message decoded and filled, never an unticked
// client's, and goes through the ticked clients with Previous and Next.
TEST_F(DraftAndPreview, ThePreviewShowsWhatATickedClientReads) {
    openWindow({{"Anna Zett", "anna@example.com"},
                {"Jörg Müller", "joerg@example.com"},
                {"Otto [DATE] Lee", "otto@example.com"},
                {"Zoë Ünal", "zoe@example.com"}});
    untick(0);  // Anna
    untick(2);  // Otto
    window->AttachmentList = {writeFile(dir.filePath("terms.txt"), "12345"),
                              dir.filePath("gone.pdf")};
    window->dbeAttach->setText(window->AttachmentList.join(", "));
    window->dbeFrom->setText("Büro Müller <buero@example.com>");
    window->dbeSubject->setText("Neue Preise ab Januar – für [FULLNAME]");
    window->Memo1->setPlainText("Dear [FULLNAME],\nsee you.");
    window->lst1->setCurrentIndex(window->lst1->model()->index(0, 0));  // Anna, unticked
    QTest::mouseClick(window->btnPreview, Qt::LeftButton);
    ASSERT_TRUE(preview());

    EXPECT_EQ(preview()->lblTo->text(), "joerg@example.com");
    EXPECT_EQ(preview()->lblFrom->text(), "Büro Müller <buero@example.com>");
    EXPECT_EQ(preview()->lblSubject->text(), "Neue Preise ab Januar – für Jörg Müller");
    EXPECT_EQ(preview()->memPreview->toPlainText(), "Dear Jörg Müller,\nsee you.");
    EXPECT_EQ(preview()->lblAttachments->text(), "terms.txt (5 bytes), gone.pdf (cannot be read)");
    EXPECT_TRUE(preview()->lblDate->text().contains(QString::number(QDate::currentDate().year())));
    EXPECT_EQ(preview()->lblPosition->text(), "1 of 2 ticked");
    EXPECT_FALSE(preview()->btnPrevious->isEnabled());
    EXPECT_FALSE(shownText().contains("=?")) << shownText().toStdString();
    EXPECT_FALSE(shownText().contains("[FULLNAME]")) << shownText().toStdString();

    QTest::mouseClick(preview()->btnNext, Qt::LeftButton);
    EXPECT_EQ(preview()->lblTo->text(), "zoe@example.com");
    EXPECT_EQ(preview()->lblSubject->text(), "Neue Preise ab Januar – für Zoë Ünal");
    EXPECT_EQ(preview()->lblPosition->text(), "2 of 2 ticked");
    EXPECT_FALSE(preview()->btnNext->isEnabled());
    QTest::mouseClick(preview()->btnPrevious, Qt::LeftButton);
    EXPECT_EQ(preview()->lblTo->text(), "joerg@example.com");

    // Otto ticked: Next reaches him, with the "[DATE]" of his name filled as it goes out.
    window->recipients.setTicked(2, true);
    QTest::mouseClick(preview()->btnNext, Qt::LeftButton);
    EXPECT_EQ(preview()->lblPosition->text(), "2 of 3 ticked");
    const QString today =
        mail::FormatDate(QDate::currentDate(), mail::SeparatorsOf(QLocale::system()));
    EXPECT_EQ(preview()->memPreview->toPlainText(), "Dear Otto " + today + " Lee,\nsee you.");
    // Unticked while shown: the next ticked client takes his place.
    window->recipients.setTicked(2, false);
    EXPECT_EQ(preview()->lblTo->text(), "zoe@example.com");
    // The cursor on an unticked client changes nothing; on a ticked one it is shown.
    window->lst1->setCurrentIndex(window->lst1->model()->index(0, 0));
    EXPECT_EQ(preview()->lblTo->text(), "zoe@example.com");
    window->lst1->setCurrentIndex(window->lst1->model()->index(1, 0));
    EXPECT_EQ(preview()->lblTo->text(), "joerg@example.com");
    // What is typed shows at once.
    QTest::keyClicks(window->dbeSubject, "!");
    EXPECT_EQ(preview()->lblSubject->text(), "Neue Preise ab Januar – für Jörg Müller!");
    // A Reply-To shows as the message would carry it, its row only while there is one.
    EXPECT_TRUE(preview()->lblReplyTo->isHidden());
    QTest::keyClicks(window->dbeReplyTo, "\"Front Desk\" <desk@example.com>");
    EXPECT_EQ(preview()->lblReplyTo->text(), "Front Desk <desk@example.com>");
    EXPECT_FALSE(preview()->lblReplyTo->isHidden());
    window->dbeReplyTo->clear();
    EXPECT_TRUE(preview()->lblReplyTo->isHidden());

    window->recipients.setAllTicked(false);
    EXPECT_EQ(preview()->lblTo->text(), "");
    EXPECT_EQ(preview()->lblPosition->text(), "0 of 0 ticked");
    EXPECT_EQ(window->previewRow(), -1);
}

// Typed, closed, opened again: the question names the draft's time; Cancel keeps it for
// later, No drops it, Yes puts back subject, body, attachments and pace. A sent mailing
// leaves no draft.
TEST_F(DraftAndPreview, AClosedWindowsDraftIsOfferedBackAndASentOneIsNot) {
    startPeer();
    openWindow({{"Ann", "ann@example.com"}, {"Bob", "bob@example.com"}});
    const QString attachment = writeFile(dir.filePath("terms.txt"), "terms");
    const auto type = [&] {
        typeInto(window->dbeSubject, "Neue Preise für [FULLNAME]");
        typeInto(window->Memo1, "Liebe Grüße");
        ui::FileDialogs::queueAnswer({attachment});
        QTest::mouseClick(window->Button3, Qt::LeftButton);
        window->spnPace->setValue(30);
    };
    type();
    ASSERT_TRUE(draftHolds("Neue Preise für [FULLNAME]"));
    EXPECT_EQ(modeOf(draftPath()), 0600);
    EXPECT_EQ(modeOf(QFileInfo(draftPath()).path()), 0700);
    const QDateTime savedAt = mail::DraftStore(draftPath()).load()->savedAt;

    for (const ui::Answer answer : {ui::Answer::Cancel, ui::Answer::No}) {
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(answer);
        closeAndOpenAgain();
        const auto shown = ui::MessageBoxes::shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, ui::BoxKind::Confirmation);
        EXPECT_EQ(shown[0].text, "Continue the unsent mailing of " +
                                     QLocale().toString(savedAt, QLocale::ShortFormat) + "?");
        EXPECT_EQ(window->dbeSubject->text(), "");
        EXPECT_EQ(window->Memo1->toPlainText(), "");
        EXPECT_EQ(QFile::exists(draftPath()), answer == ui::Answer::Cancel);
    }
    ui::MessageBoxes::clearShown();
    closeAndOpenAgain();  // no draft: no question (an unexpected one fails the test)
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());

    type();
    window->spnPace->setValue(0);
    window->spnPace->setValue(30);
    ASSERT_TRUE(draftHolds("Neue Preise für [FULLNAME]"));
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    closeAndOpenAgain();
    EXPECT_EQ(window->dbeSubject->text(), "Neue Preise für [FULLNAME]");
    EXPECT_FALSE(window->dbeSubject->hasSelectedText());  // typing goes on, not over it
    EXPECT_EQ(window->Memo1->toPlainText(), "Liebe Grüße");
    EXPECT_EQ(window->AttachmentList, QStringList{attachment});
    EXPECT_EQ(window->dbeAttach->text(), attachment);
    EXPECT_EQ(window->spnPace->value(), 30);

    window->spnPace->setValue(0);  // no pace, so that the test need not wait
    ui::MessageBoxes::clearShown();
    send();
    EXPECT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    EXPECT_EQ(peer->messageCount(), 2);
    EXPECT_FALSE(QFile::exists(draftPath()));
    ui::MessageBoxes::clearShown();
    closeAndOpenAgain();
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
}

// A mailing reopened from the history neither asks about the kept draft nor writes over it
// until the operator changes something.
TEST_F(DraftAndPreview, AMailingFromTheHistoryLeavesTheKeptDraftAlone) {
    makeDatabase({{"Ann", "ann@example.com"}});
    mail::DraftStore(draftPath()).save({"Kept", "kept body", {}, 0, {}});
    window = std::make_unique<TfrmEmailClients>(con, QVector<QIcon>(), [] { return true; });
    window->draft = mail::MailingDraft{"From the history", "Dear [FULLNAME]", {}, {}, {ids[0]}};
    window->show();
    EXPECT_EQ(window->dbeSubject->text(), "From the history");
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    testsupport::waitUntil([] { return false; },
                           std::chrono::milliseconds(TfrmEmailClients::kDraftDelayMs * 2));
    EXPECT_EQ(mail::DraftStore(draftPath()).load()->subject, "Kept");
    // Typing goes on from the end of the subject, never over it.
    EXPECT_FALSE(window->dbeSubject->hasSelectedText());
    QTest::keyClicks(window->dbeSubject, "!");
    EXPECT_TRUE(draftHolds("From the history!"));
}

// "Show ticked only" lists exactly the clients a run would mail, as ticks change, within
// what the find shows.
TEST_F(DraftAndPreview, ShowTickedOnlyListsWhoWillGetIt) {
    openWindow({{"Ann", "ann@example.com"},
                {"Bob", "bob@example.com"},
                {"Cleo", "cleo@example.com"},
                {"Dan", "dan@example.com"}});
    RecipientBar* bar = window->RecipientBar1;
    untick(1);
    untick(3);
    const auto listed = [&] {
        QStringList emails;
        const QAbstractItemModel* shown = window->lst1->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            emails.append(shown->index(row, 0).data().toString());
        return emails;
    };
    EXPECT_EQ(listed().size(), 4);
    QTest::mouseClick(bar->chkTickedOnly, Qt::LeftButton);
    ASSERT_TRUE(bar->chkTickedOnly->isChecked());
    EXPECT_EQ(listed(), (QStringList{"ann@example.com", "cleo@example.com"}));
    window->recipients.setTicked(3, true);
    EXPECT_EQ(listed(), (QStringList{"ann@example.com", "cleo@example.com", "dan@example.com"}));
    window->recipients.setTicked(0, false);
    EXPECT_EQ(listed(), (QStringList{"cleo@example.com", "dan@example.com"}));
    QTest::keyClicks(bar->edtFind, "d");
    EXPECT_EQ(listed(), QStringList{"dan@example.com"});
    bar->edtFind->clear();
    QTest::mouseClick(bar->chkTickedOnly, Qt::LeftButton);
    EXPECT_EQ(listed().size(), 4);
}
