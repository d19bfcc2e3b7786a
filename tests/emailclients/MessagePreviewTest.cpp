// The message preview as it meets the desktop: it grows with its window and keeps its size,
// shows every text whole at 100 % and 200 %, with a large font and in German (the date as the
// language writes it), stays readable in a dark palette (the formatted body too), and is used
// with the keyboard alone: Tab in reading order, focus always seen, Alt+Left and Alt+Right.
#include "EmailClientsFixture.h"
#include "WindowChecks.h"

#include "forms/MessagePreview.h"
#include "mail/FormattedBody.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sunday, 3 January 2027: a day whose name differs in every language the tests use.
const QDateTime kWritten(QDate(2027, 1, 3), QTime(9, 30));

mail::MessagePreview plainMessage() {
    mail::MessagePreview message;
    message.from = "Office Mailer <office@example.com>";
    message.to = "ann.lee@example.com";
    message.replyTo = "Front Desk <desk@example.com>";
    message.date = kWritten;
    message.subject = "New prices from January for Ann Lee";
    message.body = "Dear Ann Lee,\nour prices change on 1 February.\nKind regards";
    message.attachments = {"prices.pdf (52,114 bytes)"};
    return message;
}

// A formatted message as the renderer makes it: heading, emphasis, link, quote, code, table.
mail::MessagePreview formattedMessage() {
    const auto body = mail::FormattedBody::Render(
        "# New prices\n\nDear **[FULLNAME]**, see [our list](https://example.com/prices).\n\n"
        "> Quoted from the last letter\n\n```\ncode 123\n```\n\n| Item | Price |\n|---|---|\n"
        "| Tea | 4 |\n",
        QString());
    const mail::MergeValues values{"Ann Lee", "03/01/2027", "09:30", {}};
    mail::MessagePreview message = plainMessage();
    message.body = body.plainText(values);
    message.html = body.html(values);
    return message;
}

// One preview window, shown and active, with `message` as client `position` of `count`.
std::unique_ptr<TfrmMessagePreview> openPreview(const mail::MessagePreview& message,
                                                int position = 1, int count = 3) {
    auto preview = std::make_unique<TfrmMessagePreview>();
    preview->showMessage(message, position, count);
    preview->show();
    preview->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(preview.get(), 5000));
    return preview;
}

// A picture of the preview for a person to look at, when TESSALY_TEST_SHOT names where.
void saveShot(QWidget& preview, const QByteArray& kind) {
    const QString shot = qEnvironmentVariable("TESSALY_TEST_SHOT");
    if (!shot.isEmpty()) preview.grab().save(shot + QString::fromUtf8(kind) + ".png");
}

TEST(MessagePreviewDesktop, GrowsWithItsWindowAndKeepsItsSizeForTheNextOpening) {
    {
        auto preview = openPreview(formattedMessage());
        EXPECT_GE(preview->width(), 600);
        EXPECT_GE(preview->height(), 460);
        const QSize body = preview->tabBody->size();
        const int subjectWidth = preview->lblSubject->width();
        preview->resize(preview->width() + 300, preview->height() + 200);
        QApplication::processEvents();
        EXPECT_EQ(preview->tabBody->size(), body + QSize(300, 200)) << "the body takes the space";
        EXPECT_EQ(preview->lblSubject->width(), subjectWidth + 300);
        preview->resize(930, 690);
        QTest::mouseClick(preview->btnClose, Qt::LeftButton);
    }
    // Each way it goes: the Close button, Esc, and with the composition window while open.
    const struct {
        const char* how;
        QSize left;
        std::function<void(std::unique_ptr<TfrmMessagePreview>&)> close;
    } closings[] = {
        {"Esc", QSize(800, 640),
         [](auto& preview) { QTest::keyClick(preview.get(), Qt::Key_Escape); }},
        {"destroyed while open", QSize(720, 560), [](auto& preview) { preview.reset(); }},
    };
    QSize expected(930, 690);
    for (const auto& closing : closings) {
        SCOPED_TRACE(closing.how);
        auto preview = openPreview(plainMessage());
        EXPECT_EQ(preview->size(), expected);
        preview->resize(closing.left);
        closing.close(preview);
        expected = closing.left;
    }
    auto preview = openPreview(plainMessage());
    EXPECT_EQ(preview->size(), expected);
}

// Where Tab goes, from the first control, for each kind of message and place in the list;
// Previous or Next is passed over when there is no client before or after.
TEST(MessagePreviewDesktop, TabGoesInReadingOrderAndTheFocusIsAlwaysSeen) {
    const struct {
        const char* message;
        bool formatted;
        int position;
        const char* path;
    } cases[] = {
        {"plain, in the middle", false, 2, "btnPrevious btnNext btnClose memPreview"},
        {"plain, the first", false, 1, "btnNext btnClose memPreview btnNext"},
        {"formatted, the last", true, 3,
         "brwPreview btnPrevious btnClose qt_tabwidget_tabbar brwPreview"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto preview = openPreview(c.formatted ? formattedMessage() : plainMessage(), c.position);
        QWidget* first =
            c.formatted ? static_cast<QWidget*>(preview->tabBody->tabBar()) : preview->memPreview;
        const QStringList path = QString(c.path).split(u' ');
        const testsupport::TabWalk walk = testsupport::walkTabs(*preview, *first, path.size());
        EXPECT_EQ(walk.path, path);
        EXPECT_EQ(walk.unseen, QStringList());
    }
}

// Each key, pressed wherever the focus is in the preview, and what it does.
TEST(MessagePreviewDesktop, KeysGoToThePreviousAndNextClientAndClose) {
    const struct {
        QKeySequence key;
        int position;  // of the client shown, of 3
        int previous;  // times Previous was asked for
        int next;      // times Next was asked for
    } cases[] = {
        {QKeySequence(Qt::ALT | Qt::Key_Left), 2, 1, 0},
        {QKeySequence(Qt::ALT | Qt::Key_Right), 2, 0, 1},
        {QKeySequence(Qt::ALT | Qt::Key_P), 2, 1, 0},
        {QKeySequence(Qt::ALT | Qt::Key_N), 2, 0, 1},
        {QKeySequence(Qt::ALT | Qt::Key_Left), 1, 0, 0},  // no client before the first
        {QKeySequence(Qt::ALT | Qt::Key_Right), 3, 0, 0},
    };
    for (const bool formatted : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE((c.key.toString() + (formatted ? " formatted" : " plain")).toStdString());
            auto preview = openPreview(formatted ? formattedMessage() : plainMessage(), c.position);
            (formatted ? static_cast<QWidget*>(preview->brwPreview) : preview->memPreview)
                ->setFocus();
            QSignalSpy previous(preview.get(), &TfrmMessagePreview::previousClicked);
            QSignalSpy next(preview.get(), &TfrmMessagePreview::nextClicked);
            testsupport::pressKey(*preview, c.key);
            EXPECT_EQ(previous.count(), c.previous);
            EXPECT_EQ(next.count(), c.next);
            EXPECT_TRUE(preview->isVisible());
        }
    }
    auto preview = openPreview(plainMessage(), 2);
    preview->memPreview->setFocus();
    testsupport::pressKey(*preview, QKeySequence(Qt::ALT | Qt::Key_C));
    EXPECT_FALSE(preview->isVisible());
}

TEST(MessagePreviewDesktop, EveryControlIsNamedAndEveryButtonHasItsKeyAndTip) {
    auto preview = openPreview(formattedMessage(), 2);
    const struct {
        QWidget* widget;
        const char* name;
    } named[] = {
        {preview->lblFrom, "From"},         {preview->lblTo, "To"},
        {preview->lblReplyTo, "Reply-To"},  {preview->lblDate, "Date"},
        {preview->lblSubject, "Subject"},   {preview->lblAttachments, "Attachments"},
        {preview->brwPreview, "Formatted"}, {preview->memPreview, "Plain Text"},
    };
    for (const auto& n : named) EXPECT_EQ(n.widget->accessibleName(), n.name);
    // Each header's caption labels its value, for a screen reader that reads the relation.
    for (QLabel* value : {preview->lblFrom, preview->lblTo, preview->lblReplyTo, preview->lblDate,
                          preview->lblSubject, preview->lblAttachments}) {
        const auto* caption = preview->findChild<QLabel*>(value->objectName() + "Title");
        ASSERT_TRUE(caption) << value->objectName().toStdString();
        EXPECT_EQ(caption->buddy(), value);
    }
    for (QWidget* body :
         {static_cast<QWidget*>(preview->brwPreview), static_cast<QWidget*>(preview->memPreview)})
        EXPECT_FALSE(body->accessibleDescription().isEmpty());
    const struct {
        QPushButton* button;
        const char* key;  // the key beside its letter, named in its tip
    } buttons[] = {{preview->btnPrevious, "Alt+Left"},
                   {preview->btnNext, "Alt+Right"},
                   {preview->btnClose, ""}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.button->objectName().toStdString());
        EXPECT_TRUE(b.button->text().contains(u'&'));
        EXPECT_FALSE(b.button->toolTip().isEmpty());
        EXPECT_TRUE(b.button->toolTip().contains(b.key));
    }
    for (int tab = 0; tab < preview->tabBody->count(); ++tab) {
        EXPECT_TRUE(preview->tabBody->tabText(tab).contains(u'&'));
        EXPECT_FALSE(preview->tabBody->tabToolTip(tab).isEmpty());
    }
}

// The colour a text fragment is painted in and the one behind it: the fragment's own, else
// its table cell's, its block's or a frame's around it, else the view's palette.
std::pair<QColor, QColor> paintedColours(const QTextBrowser& view, const QTextBlock& block,
                                         const QTextFragment& fragment) {
    const QTextCharFormat chars = fragment.charFormat();
    const QColor text = chars.foreground().style() != Qt::NoBrush
                            ? chars.foreground().color()
                            : view.palette().color(QPalette::Text);
    QBrush behind = chars.background();
    if (behind.style() == Qt::NoBrush) behind = block.blockFormat().background();
    QTextCursor at(block);
    if (behind.style() == Qt::NoBrush)
        if (QTextTable* table = at.currentTable())
            behind = table->cellAt(block.position()).format().background();
    for (QTextFrame* frame = at.currentFrame(); frame && behind.style() == Qt::NoBrush;
         frame = frame->parentFrame())
        behind = frame->frameFormat().background();
    return {text,
            behind.style() != Qt::NoBrush ? behind.color() : view.palette().color(QPalette::Base)};
}

// Every text of the rendered body whose colours, as painted, are below `minimum`.
QStringList poorlyReadableBody(const QTextBrowser& view, double minimum = 4.5) {
    QStringList poor;
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text().trimmed().isEmpty()) continue;
            const auto [text, behind] = paintedColours(view, block, fragment);
            const double ratio = testsupport::contrastRatio(text, behind);
            if (ratio < minimum)
                poor << QStringLiteral("\"%1\": %2 on %3, %4:1")
                            .arg(fragment.text(), text.name(), behind.name())
                            .arg(ratio, 0, 'f', 2);
        }
    return poor;
}

TEST(MessagePreviewDesktop, DarkPaletteKeepsEveryTextReadableTheFormattedBodyToo) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    // HTML that sets no colours of its own is painted in the palette's.
    mail::MessagePreview uncoloured = plainMessage();
    uncoloured.html =
        "<p>Dear <b>Ann Lee</b>, see <i>our list</i>.</p><table><tr><td>Tea</td>"
        "<td>4</td></tr></table>";
    const struct {
        const char* kind;
        mail::MessagePreview message;
    } messages[] = {{"plain", plainMessage()},
                    {"formatted", formattedMessage()},
                    {"formatted, no colours", uncoloured}};
    for (const auto& m : messages) {
        SCOPED_TRACE(m.kind);
        auto preview = openPreview(m.message, 2);
        EXPECT_EQ(testsupport::poorContrast(*preview).join(u'\n').toStdString(), "");
        EXPECT_EQ(poorlyReadableBody(*preview->brwPreview).join(u'\n').toStdString(), "");
        saveShot(*preview,
                 QByteArray("-dark-") + QByteArray(m.kind).replace(", ", "-").replace(' ', '-'));
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the preview opened in the desktop the parent chose shows
// everything whole, in the language the parent named, the date as that language writes it.
TEST(MessagePreviewDesktop, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    for (const bool formatted : {false, true}) {
        SCOPED_TRACE(formatted ? "formatted" : "plain");
        auto preview = openPreview(formatted ? formattedMessage() : plainMessage(), 2);
        EXPECT_EQ(preview->btnClose->text(), qEnvironmentVariable("TESSALY_TEST_CLOSE"));
        EXPECT_TRUE(preview->lblDate->text().contains(qEnvironmentVariable("TESSALY_TEST_DAY")))
            << preview->lblDate->text().toStdString();
        EXPECT_GE(preview->width(), 600);
        EXPECT_GE(preview->height(), 460);
        EXPECT_EQ(testsupport::cutOffTexts(*preview).join(u'\n').toStdString(), "");
        saveShot(*preview, formatted ? "-formatted" : "");
    }
}

TEST(MessagePreviewDesktop, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "MessagePreviewDesktop.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_CLOSE=&Close", "TESSALY_TEST_DAY=Sunday"},
        {"TESSALY_TEST_CLOSE=S&chließen", "TESSALY_TEST_DAY=Sonntag"});
}

}  // namespace

// Through the composition window: the preview left open when the window closes keeps the size
// it had, and so does one closed on its own.
class PreviewOfTheWindow : public EmailClientsFixture {
protected:
    TfrmMessagePreview* openPreviewOfTheWindow() {
        QTest::mouseClick(window->btnPreview, Qt::LeftButton);
        return window->previewWindow.data();
    }
};

TEST_F(PreviewOfTheWindow, KeepsItsSizeWhenTheWindowClosesUnderIt) {
    openWindow({{"Ann Lee", "ann.lee@example.com"}, {"Bo Danner", "bo@example.org"}});
    TfrmMessagePreview* preview = openPreviewOfTheWindow();
    ASSERT_TRUE(preview);
    preview->resize(880, 650);
    window->close();
    window.reset();
    showWindow();
    preview = openPreviewOfTheWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(880, 650));
    preview->resize(700, 520);
    QTest::mouseClick(preview->btnClose, Qt::LeftButton);
    preview = openPreviewOfTheWindow();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->size(), QSize(700, 520));
}
