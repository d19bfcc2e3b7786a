// The settings window as it meets the desktop: it grows with the window and keeps its size,
// shows every text whole at 100 % and 200 %, with a large font and in German, stays readable
// in a dark palette, and Tab goes through its controls in the designed order.
#include "SettingsWindowFixture.h"
#include "WindowChecks.h"

#include "platform/dbui/DbCheckBox.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolBar>

namespace {

using testsupport::SetupRow;

SetupRow storedOfType(const char* type) {
    return {"smtp.stored", "25", type, "user@example.org", "pw", "me@stored.example", 0};
}

class SetUpDesktopTest : public SettingsWindowTest {
protected:
    // Opens the window again over the stored record, now of `type`.
    TfrmSetUp& reopenWithType(const char* type) {
        if (window) {
            window->close();
            window.reset();
        }
        file.changeFirstSetupRow("Type", QString::fromUtf8(type));
        TfrmSetUp& w = openWindow();
        QApplication::processEvents();
        return w;
    }
};

TEST_F(SetUpDesktopTest, ResizingWidensTheFieldsAndTheSizeIsKeptForTheNextOpening) {
    file.addSetupRow(storedOfType("None"));
    TfrmSetUp& w = openWindow();
    const int fieldBefore = w.txtSMTP->width();
    w.resize(w.width() + 200, w.height() + 100);
    QApplication::processEvents();
    EXPECT_EQ(w.txtSMTP->width(), fieldBefore + 200);
    EXPECT_EQ(w.txtPort->width(), 72) << "the port stays as narrow as its numbers";
    EXPECT_EQ(w.Button1->geometry().right(), w.width() - 30);
    const QSize left = w.size();
    w.close();
    ASSERT_FALSE(w.isVisible());

    TfrmSetUp& again = openWindow();
    EXPECT_EQ(again.size(), left);
}

// Tab in the designed order; for the sign-in types the sign-in buttons stand where the
// password does, and for Simple Login the consent comes before the test button.
TEST_F(SetUpDesktopTest, TabOrderForEachType) {
    const struct {
        const char* type;
        QStringList order;
    } cases[] = {
        {"None",
         {"txtSMTP", "cbSSL", "txtPort", "txtType", "txtAcct", "txtPwd", "txtEmaiLAddy", "Button1",
          "txtSMTP"}},
        {"Simple Login",
         {"txtSMTP", "cbSSL", "txtPort", "txtType", "txtAcct", "txtPwd", "txtEmaiLAddy",
          "cbAllowPlainPassword", "Button1", "txtSMTP"}},
        {mail::kOAuthMicrosoftType,
         {"txtSMTP", "cbSSL", "txtPort", "txtType", "txtAcct", "btnSignIn", "btnSignOut",
          "txtEmaiLAddy", "Button1", "txtSMTP"}},
    };
    file.addSetupRow(storedOfType("None"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TfrmSetUp& w = reopenWithType(c.type);
        w.txtSMTP->setFocus();
        QApplication::processEvents();
        QStringList path{QApplication::focusWidget()->objectName()};
        const QList<QKeySequence> tabs(c.order.size() - 1, QKeySequence(Qt::Key_Tab));
        path += testsupport::focusPath(w, tabs);
        EXPECT_EQ(path.join(u' ').toStdString(), c.order.join(u' ').toStdString());
    }
}

TEST_F(SetUpDesktopTest, EveryControlHasANameForScreenReadersAndATip) {
    file.addSetupRow(storedOfType("Simple Login"));
    TfrmSetUp& w = openWindow();
    const QList<QWidget*> controls = {w.txtSMTP,
                                      w.cbSSL,
                                      w.txtPort,
                                      w.txtType,
                                      w.txtAcct,
                                      w.txtPwd,
                                      w.txtEmaiLAddy,
                                      w.btnSignIn,
                                      w.btnSignOut,
                                      w.btnCancelSignIn,
                                      w.cbAllowPlainPassword,
                                      w.Button1,
                                      w.txtSignInAddress};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->toolTip().isEmpty());
        auto* button = qobject_cast<QAbstractButton*>(control);
        EXPECT_FALSE(control->accessibleName().isEmpty() && !(button && !button->text().isEmpty()));
    }
    for (QAction* action : {w.btnSave, w.ToolButton4})
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    EXPECT_FALSE(w.JvToolBar1->accessibleName().isEmpty());
    EXPECT_FALSE(w.txtSignInAddress->accessibleDescription().isEmpty()) << "no label beside it";
    for (QLabel* label : {w.Label1, w.Label2, w.Label3, w.Label4, w.Label5, w.Label6})
        EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString();
}

TEST_F(SetUpDesktopTest, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    file.addSetupRow(storedOfType("Simple Login"));
    TfrmSetUp& w = openWindow();
    QApplication::processEvents();
    EXPECT_EQ(testsupport::poorContrast(w).join(u'\n').toStdString(), "");
    w.close();
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the window opened in the desktop the parent chose, for
// each type, shows everything whole, in the language the parent named.
TEST_F(SetUpDesktopTest, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    file.addSetupRow(storedOfType("None"));
    for (const char* type : {"Simple Login", mail::kOAuthGoogleType}) {
        SCOPED_TRACE(type);
        TfrmSetUp& w = reopenWithType(type);
        EXPECT_EQ(w.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
        EXPECT_GE(w.width(), 382);
        EXPECT_GE(w.height(), 249);
        EXPECT_EQ(testsupport::cutOffTexts(w).join(u'\n').toStdString(), "");
        // Each access letter reaches one control: none is shared by two captions.
        QStringList letters;
        for (QWidget* captioned : w.findChildren<QWidget*>()) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(captioned)) text = label->text();
            if (auto* button = qobject_cast<QAbstractButton*>(captioned)) text = button->text();
            const QKeySequence letter = QKeySequence::mnemonic(text);
            if (captioned->isVisible() && !letter.isEmpty()) letters << letter.toString();
        }
        EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
            << letters.join(u' ').toStdString();
    }
}

TEST_F(SetUpDesktopTest, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere("SetUpDesktopTest.DISABLED_ShownWholeInThisEnvironment",
                                            {"TESSALY_TEST_TITLE=Setup"},
                                            {"TESSALY_TEST_TITLE=Einstellungen"});
}

}  // namespace
