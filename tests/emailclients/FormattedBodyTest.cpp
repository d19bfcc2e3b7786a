// The formatted body of the composition window: written with keys and the format commands in
// the rich-text editor, switched to and from plain text, kept in the draft, filled by the
// picker's further placeholders, previewed as the client reads it, and sent as a message
// with an HTML part and a plain-text part, read back by Python's own e-mail parser from
// what a real SMTP peer on loopback received.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"
#include "PeerProcess.h"
#include "WaitUntil.h"

#include "forms/FormattedText.h"
#include "forms/GetText.h"
#include "forms/MessagePreview.h"
#include "forms/SelectMailPar.h"
#include "mail/ComposeDraft.h"
#include "mail/FormattedBody.h"
#include "mail/MergeValues.h"
#include "mail/SendRun.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>

namespace {

// Answers the next text prompt by typing `text` into it and clicking Save.
void answerPrompt(const QString& text) {
    whenModalOpens([text](QWidget* modal) {
        auto* prompt = qobject_cast<TfrmGetText*>(modal);
        if (!prompt) {
            modal->close();
            return;
        }
        QTest::keyClicks(prompt->dbeText, text);
        QTest::mouseClick(prompt->Button1, Qt::LeftButton);
    });
}

void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(widget, key, modifiers);
}

}  // namespace

class FormattedMessage : public EmailClientsFixture {
protected:
    // Shows the message tab and makes the body formatted through the Format menu's command.
    QTextEdit* formatted() {
        window->PageControl1->setCurrentWidget(window->TabSheet3);
        window->FormattedMessage1->trigger();
        EXPECT_TRUE(window->memFormatted->isVisible());
        EXPECT_FALSE(window->Memo1->isVisible());
        window->activateWindow();
        window->memFormatted->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window->memFormatted;
    }

    // Types a greeting in bold, a bulleted list and a link, with keys only.
    void typeInvitation(QTextEdit* editor) {
        QTest::keyClicks(editor, "Dear ");
        press(editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(editor, "[FIRSTNAME]");
        press(editor, Qt::Key_B, Qt::ControlModifier);
        QTest::keyClicks(editor, ",");
        press(editor, Qt::Key_Return);
        press(editor, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClicks(editor, "new prices");
        press(editor, Qt::Key_Return);
        QTest::keyClicks(editor, "a party & dinner");
        press(editor, Qt::Key_Return);
        press(editor, Qt::Key_8, Qt::ControlModifier | Qt::ShiftModifier);  // the list ends
        QTest::keyClicks(editor, "See our site");
        for (int i = 0; i < 8; ++i) press(editor, Qt::Key_Left, Qt::ShiftModifier);
        answerPrompt("https://example.com/p?a=1&b=2");
        press(editor, Qt::Key_L, Qt::ControlModifier);
        QTest::keyClicks(editor, ".");
    }

    QString draftPath() const { return dir.filePath("state/tessaly/draft.json"); }
};

// Bold, a list and a link typed through the editor go out as multipart/alternative: the
// HTML with them as markup and the client's first name in bold, the plain text with "- "
// items and the link as "text <address>".
TEST_F(FormattedMessage, WhatIsTypedGoesOutAsHtmlWithAPlainTextAlternative) {
    startPeer();
    openWindow({{"Dr. Ann Ash", "ann@example.com"}});
    window->dbeSubject->setText("Invitation");
    QTextEdit* editor = formatted();
    typeInvitation(editor);
    EXPECT_EQ(window->bodyMarkdown(),
              "Dear **[FIRSTNAME]**,\n\n- new prices\n- a party \\& dinner\n\n"
              "See [our site](https://example.com/p?a=1&b=2).\n\n");
    send();

    ASSERT_EQ(boxTexts(), QStringList{mail::kEmailSuccessfulMessage});
    const auto messages = peer->messages();
    ASSERT_EQ(messages.size(), 1);
    const QJsonObject tree = messages[0].mime["tree"].toObject();
    ASSERT_EQ(testpeers::mimeShape(tree), "multipart/alternative(text/plain,text/html)");
    EXPECT_EQ(testpeers::mimeChild(tree, 0)["text"].toString().replace("\r\n", "\n"),
              "Dear Ann,\n\n- new prices\n- a party & dinner\n\n"
              "See our site <https://example.com/p?a=1&b=2>.\n");
    const QString html = testpeers::mimeChild(tree, 1)["text"].toString();
    EXPECT_TRUE(html.contains("<strong>Ann</strong>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<li")) << html.toStdString();
    EXPECT_TRUE(html.contains("a party &amp; dinner")) << html.toStdString();
    EXPECT_TRUE(html.contains("href=\"https://example.com/p?a=1&amp;b=2\"")) << html.toStdString();
    EXPECT_FALSE(html.contains("[FIRSTNAME]")) << html.toStdString();
}

// Plain to formatted carries the text over without a question; formatted back to plain asks
// when formatting would be dropped (No keeps it), and does not when there is none.
TEST_F(FormattedMessage, SwitchingCarriesTheTextAndAsksBeforeDroppingFormatting) {
    openWindow({{"Ann", "ann@example.com"}});
    window->Memo1->setPlainText("Hello [FULLNAME]\n1. not a list");
    QTextEdit* editor = formatted();
    EXPECT_EQ(editor->toPlainText(), "Hello [FULLNAME]\n1. not a list");
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    // Nothing formatted yet: back to plain text without a question.
    window->FormattedMessage1->trigger();
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    EXPECT_TRUE(window->Memo1->isVisible());
    EXPECT_EQ(window->Memo1->toPlainText(), "Hello [FULLNAME]\n1. not a list");

    editor = formatted();
    editor->moveCursor(QTextCursor::End);
    press(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, " bold");
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        ui::MessageBoxes::clearShown();
        ui::MessageBoxes::queueAnswer(answer);
        window->FormattedMessage1->trigger();
        const auto shown = ui::MessageBoxes::shown();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].kind, ui::BoxKind::Confirmation);
        EXPECT_TRUE(shown[0].text.startsWith("Make the message plain text?"));
        EXPECT_EQ(window->formattedBody(), answer == ui::Answer::No);
        EXPECT_EQ(editor->isVisible(), answer == ui::Answer::No);
    }
    EXPECT_EQ(window->Memo1->toPlainText(), "Hello [FULLNAME]\n1. not a list bold");
}

// A formatted body is kept in the draft as Markdown with its form, and put back as it was.
TEST_F(FormattedMessage, TheDraftKeepsAFormattedBody) {
    openWindow({{"Ann", "ann@example.com"}});
    window->dbeSubject->setText("Invitation");
    QTextEdit* editor = formatted();
    press(editor, Qt::Key_1, Qt::ControlModifier);
    QTest::keyClicks(editor, "Spring");
    press(editor, Qt::Key_Return);
    press(editor, Qt::Key_0, Qt::ControlModifier);
    press(editor, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClicks(editor, "soon");
    press(editor, Qt::Key_I, Qt::ControlModifier);
    press(editor, Qt::Key_Return);
    press(editor, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClicks(editor, "Dates");
    press(editor, Qt::Key_Return);
    press(editor, Qt::Key_0, Qt::ControlModifier);
    press(editor, Qt::Key_7, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(editor, "May 1");
    press(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "June 2");
    const QString markdown = window->bodyMarkdown();
    EXPECT_EQ(markdown, "# Spring\n\n*soon*\n\n## Dates\n\n1.  May 1\n2.  June 2\n");
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const auto kept = mail::DraftStore(draftPath()).load();
            return kept && kept->formatted && kept->markdown == markdown;
        },
        std::chrono::seconds(10)));

    window->close();
    window.reset();
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);  // continue the unsent mailing
    showWindow();
    EXPECT_TRUE(window->formattedBody());
    EXPECT_FALSE(window->memFormatted->isHidden());
    EXPECT_TRUE(window->Memo1->isHidden());
    EXPECT_EQ(window->bodyMarkdown(), markdown);
    EXPECT_EQ(window->dbeSubject->text(), "Invitation");
}

// The picker lists the first and last name and every added column below its four buttons;
// choosing one puts "[NAME]" at the formatted editor's caret, whatever has the focus.
TEST_F(FormattedMessage, ThePickersFurtherPlaceholdersGoIntoTheFormattedBody) {
    makeDatabaseWithColumns(
        {"Company", "Job Title"},
        {{{"FullName", "Ann Ash"}, {"Email", "ann@example.com"}, {"Company", "Ash & Sons"}}});
    showWindow();
    QTextEdit* editor = formatted();
    QTest::keyClicks(editor, "Hello  team");
    for (int i = 0; i < 5; ++i) press(editor, Qt::Key_Left);
    window->dbeSubject->setFocus();
    QStringList listed;
    whenModalOpens([&listed](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelectEmailPar*>(modal);
        if (!picker || !picker->lstMore) {
            modal->close();
            return;
        }
        for (int row = 0; row < picker->lstMore->count(); ++row)
            listed.append(picker->lstMore->item(row)->text());
        // The four buttons keep their places above the list.
        EXPECT_EQ(picker->Button2->geometry(), QRect(63, 121, 161, 25));
        EXPECT_GT(picker->lstMore->geometry().top(), picker->Button2->geometry().bottom());
        const auto items = picker->lstMore->findItems("Company", Qt::MatchExactly);
        if (items.isEmpty()) {
            modal->close();
            return;
        }
        const QRect cell = picker->lstMore->visualItemRect(items[0]);
        QTest::mouseClick(picker->lstMore->viewport(), Qt::LeftButton, {}, cell.center());
    });
    window->btnDel->trigger();
    EXPECT_EQ(listed,
              (QStringList{"First Name", "Last Name", "ID", "Email", "Company", "Job Title"}));
    EXPECT_EQ(editor->toPlainText(), "Hello [COMPANY] team");
    EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
}

// The preview shows a formatted body as the client reads it: the HTML rendered with the
// client's values (an added column's too), the plain alternative on a tab of its own, and a
// picture of the message shown from its own file.
TEST_F(FormattedMessage, ThePreviewShowsTheFormattedBodyAsTheClientReadsIt) {
    makeDatabaseWithColumns(
        {"Company"},
        {{{"FullName", "Ann Ash"}, {"Email", "ann@example.com"}, {"Company", "Ash & Sons"}}});
    showWindow();
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString logoPath = dir.filePath("logo.png");
    ASSERT_TRUE(logo.save(logoPath));
    QTextEdit* editor = formatted();
    press(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, "[COMPANY]");
    press(editor, Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(editor, " and [LASTNAME] ");
    ui::FileDialogs::queueAnswer({logoPath});
    press(editor, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);

    QTest::mouseClick(window->btnPreview, Qt::LeftButton);
    TfrmMessagePreview* preview = window->previewWindow.data();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->tabBody->tabBar()->isVisible());
    EXPECT_EQ(preview->tabBody->currentWidget(), preview->brwPreview);  // as the client sees it
    EXPECT_EQ(preview->memPreview->toPlainText(), "Ash & Sons and Ash\nlogo\n");
    const QString shownHtml = preview->brwPreview->toHtml();
    EXPECT_EQ(preview->brwPreview->toPlainText().trimmed(), QString("Ash & Sons and Ash \uFFFC"));
    EXPECT_TRUE(preview->brwPreview->document()->toMarkdown().startsWith("**Ash & Sons**"))
        << preview->brwPreview->document()->toMarkdown().toStdString();
    // The picture comes from the message's part, as a cid: address, and is shown.
    EXPECT_TRUE(shownHtml.contains("cid:")) << shownHtml.toStdString();
    const QString cid = shownHtml.section("src=\"", 1).section('"', 0, 0);
    const QImage shownPicture = preview->brwPreview->document()
                                    ->resource(QTextDocument::ImageResource, QUrl(cid))
                                    .value<QImage>();
    EXPECT_EQ(shownPicture.size(), QSize(40, 20));
    // Nothing is loaded from elsewhere.
    EXPECT_TRUE(preview->brwPreview
                    ->loadResource(QTextDocument::ImageResource, QUrl("https://example.com/x.png"))
                    .isNull());
    EXPECT_TRUE(preview->brwPreview
                    ->loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(logoPath))
                    .isNull());

    // Back to plain text: the preview has the one body again.
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    window->FormattedMessage1->trigger();
    EXPECT_FALSE(preview->tabBody->tabBar()->isVisible());
    EXPECT_EQ(preview->memPreview->toPlainText(), "Ash & Sons and Ash ");
}

// Text typed in the formatted editor that looks like Markdown stays text: read back from the
// kept Markdown it is as typed (and gives the same Markdown again), and md4c's rendering of it
// shows it without emphasis, heading, list, link or markup; a bare web address still links,
// and a placeholder is still found in the Markdown.
TEST(FormattedText, TypedMarksStayTextThroughTheMarkdown) {
    const QString texts[] = {
        "2 * 3 = *six*, _not_ ~~struck~~ `code`",
        "# 1 on the list",
        "1. not a list\n2) nor this\n- nor this\n+ nor this",
        "<b>not markup</b> & &amp; \\ back [x](y) ![z](w)",
        "Dear [FIRST_NAME], see [COMPANY]'s page",
        "===",
        "    four blanks, not code\n\tnor after a tab",
        "a line\u2028- then not a list\u2028    nor code",
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Markdown drops blanks before a line: the first of them is kept as a no-break space.
        QTextDocument readBack;
        readBack.setPlainText(
            QString(text).replace(QRegularExpression("(^|\\n|\\x{2028})[ \t]"), "\\1\u00A0"));
        QTextDocument typed;
        typed.setPlainText(text);
        const QString markdown = MarkdownOf(typed);
        QTextDocument back;
        back.setMarkdown(markdown);
        EXPECT_EQ(back.toPlainText(), readBack.toPlainText()) << markdown.toStdString();
        // No drift: the Markdown read back gives the same Markdown again (a line break
        // within a paragraph is read by the document as a paragraph of its own, once).
        if (!text.contains(QChar::LineSeparator)) {
            EXPECT_EQ(MarkdownOf(back), markdown);
        }
        QTextDocument again;
        again.setMarkdown(MarkdownOf(back));
        EXPECT_EQ(MarkdownOf(again), MarkdownOf(back));
        const mail::FormattedBody rendered = mail::FormattedBody::Render(markdown, {});
        mail::MergeValues none;
        none.fullName = "[FULLNAME]";
        const QString html = rendered.html(none);
        for (const char* tag : {"<em", "<strong", "<h1", "<ol", "<ul", "<li", "<a ", "<b>", "<del",
                                "<code", "<pre", "<img", "<hr"})
            EXPECT_FALSE(html.contains(tag)) << tag << " in " << html.toStdString();
    }
    QTextDocument named;
    named.setPlainText("Dear [FIRST_NAME] of [COMPANY], see https://example.com/a_b-c#d");
    const QString markdown = MarkdownOf(named);
    EXPECT_EQ(mail::PlaceholdersIn(markdown), (QStringList{"FIRST_NAME", "COMPANY"}));
    const QString html = mail::FormattedBody::Render(markdown, {}).html({});
    EXPECT_TRUE(html.contains("href=\"https://example.com/a_b-c#d\"")) << html.toStdString();
}

// The further placeholders are chosen with the keys too: Tab from Cancel reaches the list,
// the arrows move in it and Enter chooses; without any, the picker is the four buttons alone.
TEST(SelectEmailParameter, TheFurtherPlaceholdersAreChosenWithKeys) {
    bool looked = false;
    whenModalOpens([&looked](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelectEmailPar*>(modal);
        if (!picker || !picker->lstMore) {
            modal->close();
            return;
        }
        looked = true;
        EXPECT_EQ(picker->width(), 287);
        EXPECT_EQ(picker->Button2->nextInFocusChain(), picker->lstMore);
        picker->lstMore->setFocus();
        QTest::keyClick(picker->lstMore, Qt::Key_Down);
        QTest::keyClick(picker->lstMore, Qt::Key_Down);
        QTest::keyClick(picker->lstMore, Qt::Key_Return);
        if (picker->isVisible()) picker->close();  // Enter chose nothing: the answer is empty
    });
    EXPECT_EQ(SelectEmailParameter({"First Name", "Last Name", "Company"}), "Last Name");
    EXPECT_TRUE(looked);
    EXPECT_EQ(frmSelectEmailPar, nullptr);
    TfrmSelectEmailPar plain;
    EXPECT_EQ(plain.lstMore, nullptr);
    EXPECT_EQ(plain.size(), QSize(287, 172));
}
