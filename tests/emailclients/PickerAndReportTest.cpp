// The placeholder picker, its insertion into the body editor, and the failed-address report.

#include "EmailClientsFixture.h"
#include "ModalHelper.h"
#include "WindowChecks.h"

#include "forms/EmailFailedShow.h"
#include "forms/RunReport.h"
#include "forms/SelectMailPar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>

namespace {

// Clicks the picker button named `button` (or closes the picker when empty) once it opens.
void answerPicker(const QString& button) {
    whenModalOpens([button](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelectEmailPar*>(modal);
        if (!picker || button.isEmpty()) {
            modal->close();
            return;
        }
        picker->findChild<QPushButton*>(button)->click();
    });
}

}  // namespace

TEST(SelectEmailParameter, AnswersTheClickedCaptionOrNothing) {
    struct Case {
        const char* button;
        const char* result;
    };
    for (const Case& c : {Case{"Button4", "Full Name"}, Case{"Button1", "Date"},
                          Case{"Button3", "Time"}, Case{"Button2", ""}, Case{"", ""}}) {
        answerPicker(QString::fromLatin1(c.button));
        EXPECT_EQ(SelectEmailParameter(), QString::fromLatin1(c.result)) << c.button;
        EXPECT_EQ(frmSelectEmailPar, nullptr);
    }
}

TEST(SelectEmailParameter, LaysOutItsFourButtons) {
    TfrmSelectEmailPar picker;
    picker.show();
    EXPECT_EQ(picker.windowTitle(), "Select Email Parameters");
    // The designed size, larger only where a font needs it, and not resizable.
    EXPECT_EQ(picker.size(), QSize(287, 172));
    EXPECT_EQ(picker.minimumSize(), picker.maximumSize());
    // The design's beige is the theme's window colour.
    EXPECT_EQ(picker.palette().color(picker.backgroundRole()), QApplication::palette().window());
    const struct {
        QPushButton* button;
        const char* caption;
        const char* mnemonic;
    } expected[] = {{picker.Button4, "Full Name", "&Full Name"},
                    {picker.Button1, "Date", "&Date"},
                    {picker.Button3, "Time", "&Time"},
                    {picker.Button2, "Cancel", "&Cancel"}};
    int below = 0;
    for (const auto& e : expected) {
        EXPECT_EQ(e.button->text(), e.mnemonic);
        EXPECT_EQ(e.button->x(), 63) << e.caption;
        EXPECT_EQ(e.button->width(), 161) << e.caption;
        EXPECT_GE(e.button->height(), 25) << e.caption;
        EXPECT_GT(e.button->y(), below) << e.caption;
        below = e.button->geometry().bottom();
        EXPECT_FALSE(e.button->isDefault());
        EXPECT_FALSE(e.button->autoDefault());
        EXPECT_FALSE(e.button->toolTip().isEmpty());
    }
    EXPECT_EQ(picker.Button4->y(), 27);
    // Keyboard order: Date, Time, Full Name, Cancel (not top to bottom).
    EXPECT_EQ(picker.Button1->nextInFocusChain(), picker.Button3);
    EXPECT_EQ(picker.Button3->nextInFocusChain(), picker.Button4);
    EXPECT_EQ(picker.Button4->nextInFocusChain(), picker.Button2);
}

TEST(SelectEmailParameter, EachButtonHasAMnemonicOfItsOwn) {
    TfrmSelectEmailPar picker;
    const struct {
        QPushButton* button;
        QKeySequence key;
    } expected[] = {{picker.Button4, QKeySequence(Qt::ALT | Qt::Key_F)},
                    {picker.Button1, QKeySequence(Qt::ALT | Qt::Key_D)},
                    {picker.Button3, QKeySequence(Qt::ALT | Qt::Key_T)},
                    {picker.Button2, QKeySequence(Qt::ALT | Qt::Key_C)}};
    for (const auto& e : expected)
        EXPECT_EQ(QKeySequence::mnemonic(e.button->text()), e.key)
            << e.button->objectName().toStdString();
}

TEST(SelectEmailParameter, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TfrmSelectEmailPar picker;
        picker.show();
        EXPECT_EQ(testsupport::poorContrast(picker).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram().
TEST(SelectEmailParameter, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    whenModalOpens([](QWidget* modal) {
        auto* picker = qobject_cast<TfrmSelectEmailPar*>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
        EXPECT_EQ(testsupport::cutOffTexts(*picker).join(u'\n').toStdString(), "");
        picker->Button4->click();
    });
    // The placeholder is made from the English caption, whatever the language shown.
    EXPECT_EQ(SelectEmailParameter(), "Full Name");
}

TEST(SelectEmailParameter, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "SelectEmailParameter.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Select Email Parameters"},
        {"TESSALY_TEST_TITLE=Platzhalter einfügen"});
}

TEST(RemoveSpaces, RemovesBlanksOnly) {
    const std::pair<QString, QString> cases[] = {
        {"Full Name", "FullName"}, {"  a  b ", "ab"}, {"\tx y\n", "\txy\n"}, {"", ""}, {"   ", ""}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TfrmEmailClients::RemoveSpaces(text), expected) << text.toStdString();
}

class InsertParameter : public EmailClientsFixture {};

TEST_F(InsertParameter, GoesIntoTheBodyAtItsCaretOrSelectionWhateverHasTheFocus) {
    openWindow({});
    struct Case {
        const char* button;
        int selectionStart;
        int selectionEnd;
        const char* expected;
    };
    for (const Case& c : {Case{"Button4", 6, 6, "Hello [FULLNAME]XYZ there"},
                          Case{"Button1", 6, 9, "Hello [DATE] there"},
                          Case{"Button3", 0, 0, "[TIME]Hello XYZ there"},
                          Case{"Button2", 6, 9, "Hello XYZ there"}}) {
        window->Memo1->setPlainText("Hello XYZ there");
        QTextCursor cursor = window->Memo1->textCursor();
        cursor.setPosition(c.selectionStart);
        cursor.setPosition(c.selectionEnd, QTextCursor::KeepAnchor);
        window->Memo1->setTextCursor(cursor);
        // Another tab showing and another control holding the focus.
        window->PageControl1->setCurrentIndex(1);
        window->dbeSubject->setFocus();
        answerPicker(QString::fromLatin1(c.button));
        window->btnDel->trigger();
        EXPECT_EQ(window->Memo1->toPlainText(), c.expected) << c.button;
    }
    EXPECT_TRUE(window->dbeSubject->text().isEmpty());
}

TEST(FailedEmailReport, ListsEachFailureWithAnAddress) {
    const QStringList addresses = {"a@example.com", "", "a@example.com", "b@example.com"};
    const QStringList reasons = {"5.1.1 Mailbox unavailable", "No recipients", "Connection closed",
                                 "Socket Error # 10054\r\nConnection reset by peer."};
    const QStringList addressesBefore = addresses;
    const QStringList reasonsBefore = reasons;
    TfrmEmailFailedShow report(addresses, reasons);
    report.show();
    EXPECT_EQ(report.windowTitle(), "Failed Email Addresses");
    EXPECT_EQ(report.cList->toPlainText(),
              "a@example.com (5.1.1 Mailbox unavailable)\n"
              "a@example.com (Connection closed)\n"
              "b@example.com (Socket Error # 10054\nConnection reset by peer.)");
    EXPECT_FALSE(report.cList->isReadOnly());
    EXPECT_EQ(addresses, addressesBefore);
    EXPECT_EQ(reasons, reasonsBefore);
}

TEST(FailedEmailReport, IsEmptyWhenEveryFailedAddressIsEmpty) {
    const QStringList addresses = {"", ""};
    const QStringList reasons = {"x", "y"};
    TfrmEmailFailedShow report(addresses, reasons);
    report.show();
    EXPECT_TRUE(report.cList->toPlainText().isEmpty());
}

TEST(FailedEmailReport, TheListFillsTheWindowWhichKeepsItsSize) {
    const QStringList addresses = {"a@example.com"};
    const QStringList reasons = {"5.1.1 Mailbox unavailable"};
    {
        TfrmEmailFailedShow report(addresses, reasons);
        report.show();
        EXPECT_GE(report.width(), 450);
        EXPECT_GE(report.height(), 275);
        report.resize(700, 500);
        QApplication::processEvents();
        EXPECT_EQ(report.cList->size(), report.size());
        EXPECT_FALSE(report.cList->accessibleName().isEmpty());
        report.close();
    }
    TfrmEmailFailedShow again(addresses, reasons);
    EXPECT_EQ(again.size(), QSize(700, 500));
}

TEST(FailedEmailReport, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        const QStringList addresses = {"a@example.com"};
        const QStringList reasons = {"5.1.1 Mailbox unavailable"};
        TfrmEmailFailedShow report(addresses, reasons);
        report.show();
        EXPECT_EQ(testsupport::poorContrast(report).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram().
TEST(FailedEmailReport, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    const QStringList addresses = {"a@example.com"};
    const QStringList reasons = {"5.1.1 Mailbox unavailable"};
    TfrmEmailFailedShow report(addresses, reasons);
    report.show();
    EXPECT_EQ(report.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(testsupport::cutOffTexts(report).join(u'\n').toStdString(), "");
}

TEST(FailedEmailReport, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "FailedEmailReport.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Failed Email Addresses"},
        {"TESSALY_TEST_TITLE=Fehlgeschlagene E-Mail-Adressen"});
}

namespace {

mail::SendRunReport stoppedRun() {
    mail::SendRunReport report;
    report.end = mail::SendRunReport::End::Stopped;
    report.sent = {{1, "ada@example.com", "Ada Byron"}};
    report.failed = {{{2, "carl@example.org", "Carl Gauss"}, "5.1.1 Mailbox unavailable"}};
    report.notTried = {{3, "emmy@example.net", "Emmy Noether"}};
    return report;
}

}  // namespace

TEST(RunReport, ListsGrowWithTheWindowInReadingOrder) {
    auto* report = new TfrmRunReport(stoppedRun());
    report->show();
    EXPECT_GE(report->width(), 640);
    const QSize before = report->memSent->size();
    report->resize(report->width() + 200, report->height() + 100);
    QApplication::processEvents();
    EXPECT_GT(report->memSent->width(), before.width());
    EXPECT_GT(report->memSent->height(), before.height());
    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(report));
    report->memSent->setFocus();
    const QKeySequence tab(Qt::Key_Tab);
    EXPECT_EQ(testsupport::focusPath(*report, {tab, tab, tab, tab}),
              QStringList({"memFailed", "memUnknown", "memNotTried", "memSent"}));
    for (QPlainTextEdit* list :
         {report->memSent, report->memFailed, report->memUnknown, report->memNotTried})
        EXPECT_FALSE(list->accessibleName().isEmpty()) << list->objectName().toStdString();
    report->close();  // frees itself
}

TEST(RunReport, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TfrmRunReport report(stoppedRun());
        report.setAttribute(Qt::WA_DeleteOnClose, false);
        report.show();
        EXPECT_EQ(testsupport::poorContrast(report).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

// Run only inside runThisProgram().
TEST(RunReport, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    TfrmRunReport report(stoppedRun());
    report.setAttribute(Qt::WA_DeleteOnClose, false);
    report.show();
    EXPECT_EQ(report.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(testsupport::cutOffTexts(report).join(u'\n').toStdString(), "");
}

TEST(RunReport, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere("RunReport.DISABLED_ShownWholeInThisEnvironment",
                                            {"TESSALY_TEST_TITLE=Sending Report"},
                                            {"TESSALY_TEST_TITLE=Versandbericht"});
}
