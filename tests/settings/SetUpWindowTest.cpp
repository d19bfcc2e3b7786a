// The settings window over a real database file: its controls, what they show and store,
// Save and the question on closing.
#include "SettingsWindowFixture.h"
#include "TabStops.h"

#include "mail/PasswordProtection.h"
#include "platform/dbui/DbCheckBox.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

using testsupport::SetupRow;

const SetupRow kStored{"smtp.stored", "25", "None", "user", "pw", "me@stored.example", 0};
const QString kQuestion = "Do you want to save your record changes?";

// The window is laid out, so the design's pixel places become its relations: the tool bar
// across the top, each label at the left margin beside its control, the controls in one
// column in the design's order from top to bottom, the port as narrow as designed, the test
// button at the right below them.
TEST_F(SettingsWindowTest, ControlsStandWhereTheyBelongInTabOrder) {
    TfrmSetUp& w = openWindow();
    EXPECT_EQ(w.windowTitle(), "Setup");
    EXPECT_GE(w.width(), 382);
    EXPECT_GE(w.height(), 249);
    EXPECT_EQ(w.JvToolBar1->geometry(), QRect(0, 0, w.width(), w.JvToolBar1->height()));
    EXPECT_GE(w.JvToolBar1->height(), 29);

    const struct {
        QLabel* label;
        QString text;
        QWidget* control;
    } rows[] = {
        {w.Label1, "&Outgoing Mail Server (SMTP)", w.txtSMTP},
        {w.Label2, "Port", w.txtPort},
        {w.Label3, "Type:", w.txtType},
        {w.Label4, "Username", w.txtAcct},
        {w.Label5, "Password", w.txtPwd},
        {w.Label6, "From Email Address", w.txtEmaiLAddy},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(row.label->text(), row.text);
        EXPECT_EQ(row.label->buddy(), row.control);
        EXPECT_EQ(row.label->x(), 28);
        EXPECT_LT(row.label->geometry().right(), row.control->x());
        const int middle = row.label->geometry().center().y();
        EXPECT_TRUE(middle >= row.control->y() && middle <= row.control->geometry().bottom());
        EXPECT_EQ(row.control->x(), w.txtSMTP->x()) << "one column";
    }
    const QList<QWidget*> downwards = {w.JvToolBar1, w.txtSMTP,      w.cbSSL,
                                       w.txtPort,    w.txtType,      w.txtAcct,
                                       w.txtPwd,     w.txtEmaiLAddy, w.Button1};
    for (int i = 0; i + 1 < downwards.size(); ++i)
        EXPECT_LE(downwards[i]->geometry().bottom(), downwards[i + 1]->y())
            << downwards[i + 1]->objectName().toStdString();
    EXPECT_EQ(w.txtPort->width(), 72);
    EXPECT_EQ(w.cbSSL->geometry().right(), w.txtSMTP->geometry().right());
    EXPECT_GE(w.Button1->width(), 127);
    EXPECT_GE(w.Button1->height(), 25);
    EXPECT_EQ(w.Button1->geometry().right(), w.width() - 30) << "right, as designed (353 of 382)";
    EXPECT_EQ(w.Button1->text(), "Test Email Settings");
    EXPECT_EQ(w.cbSSL->text(), "This server requires a secure connection");
    EXPECT_EQ(w.cbSSL->layoutDirection(), Qt::RightToLeft) << "caption left of the box";

    const QList<QWidget*> order = {w.txtSMTP, w.cbSSL,  w.txtPort,      w.txtType,
                                   w.txtAcct, w.txtPwd, w.txtEmaiLAddy, w.Button1};
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextTabStop(order[i]), order[i + 1]) << order[i]->objectName().toStdString();
}

// The consent to an unencrypted password is the person's, not the record's: shown for Simple
// Login only, off at first, kept in the user's settings as soon as it is clicked (the record
// stays unchanged), and shown so by the next window.
TEST_F(SettingsWindowTest, PasswordConsentIsShownForSimpleLoginAndKeptForThePerson) {
    file.addSetupRow({"smtp.stored", "25", "Simple Login", "user", "pw", "me@stored.example", 0});
    TfrmSetUp& w = openWindow();
    QCheckBox* consent = w.cbAllowPlainPassword;
    ASSERT_TRUE(consent->isVisible());
    EXPECT_EQ(consent->text(), "Allow the password without encryption");
    EXPECT_FALSE(consent->isChecked());
    EXPECT_TRUE(w.rect().contains(consent->geometry()));
    for (QWidget* other : w.findChildren<QWidget*>()) {
        if (other == consent || other->parentWidget() != &w || !other->isVisible()) continue;
        EXPECT_FALSE(other->geometry().intersects(consent->geometry()))
            << other->objectName().toStdString();
    }
    EXPECT_LE(consent->sizeHint().width(), consent->width()) << "the caption is cut off";
    EXPECT_EQ(nextTabStop(w.txtEmaiLAddy), consent);
    EXPECT_EQ(nextTabStop(consent), w.Button1);

    QTest::mouseClick(consent, Qt::LeftButton, {}, QPoint(6, consent->height() / 2));
    EXPECT_TRUE(consent->isChecked());
    EXPECT_TRUE(mail::passwordWithoutEncryptionAllowed());
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Browsing);

    w.txtType->lineEdit()->selectAll();
    QTest::keyClicks(w.txtType->lineEdit(), "None");
    EXPECT_FALSE(consent->isVisible());
    ui::MessageBoxes::queueAnswer(ui::Answer::No);
    w.ToolButton4->trigger();
    ASSERT_FALSE(w.isVisible());

    TfrmSetUp& again = openWindow();
    ASSERT_TRUE(again.cbAllowPlainPassword->isVisible());
    EXPECT_TRUE(again.cbAllowPlainPassword->isChecked());
    QTest::keyClick(again.cbAllowPlainPassword, Qt::Key_Space);
    EXPECT_FALSE(mail::passwordWithoutEncryptionAllowed());
}

TEST_F(SettingsWindowTest, ToolBarShowsTheMainWindowsPicturesOnly) {
    TfrmSetUp& w = openWindow();
    const QList<QAction*> actions = w.JvToolBar1->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0], w.btnSave);
    EXPECT_EQ(actions[1], w.ToolButton4);
    EXPECT_EQ(w.btnSave->text(), "Save Clients (F5)");
    EXPECT_EQ(w.ToolButton4->text(), "Close");
    EXPECT_EQ(w.JvToolBar1->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(w.btnSave->icon().cacheKey(), frmMain->Img[2].cacheKey());
    EXPECT_EQ(w.ToolButton4->icon().cacheKey(), frmMain->Img[0].cacheKey());
    EXPECT_TRUE(w.btnSave->shortcut().isEmpty());
    EXPECT_TRUE(w.ToolButton4->shortcut().isEmpty());
}

TEST_F(SettingsWindowTest, ControlsShowTheFirstRecord) {
    file.addSetupRow(kStored);
    file.addSetupRow({"smtp.second", "26", "Simple Login", "u2", "p2", "second@example", 1});
    TfrmSetUp& w = openWindow();

    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Browsing);
    EXPECT_EQ(w.txtSMTP->text(), "smtp.stored");
    EXPECT_EQ(w.txtPort->text(), "25");
    EXPECT_EQ(w.txtType->currentText(), "None");
    EXPECT_EQ(w.txtAcct->text(), "user");
    EXPECT_EQ(w.txtPwd->text(), "pw");
    EXPECT_EQ(w.txtPwd->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.txtEmaiLAddy->text(), "me@stored.example");
    EXPECT_EQ(w.cbSSL->checkState(), Qt::Unchecked);
    EXPECT_TRUE(w.txtType->isEditable());
    ASSERT_EQ(w.txtType->count(), 4);
    EXPECT_EQ(w.txtType->itemText(0), "None");
    EXPECT_EQ(w.txtType->itemText(1), "Simple Login");
    EXPECT_EQ(w.txtType->itemText(2), "OAuth 2.0 (Microsoft 365)");
    EXPECT_EQ(w.txtType->itemText(3), "OAuth 2.0 (Google)");
}

struct SslCase {
    const char* name;
    QVariant stored;
    Qt::CheckState shown;
};

void PrintTo(const SslCase& c, std::ostream* os) { *os << c.name; }

class SslBox : public SettingsWindowTest, public ::testing::WithParamInterface<SslCase> {};

TEST_P(SslBox, ShowsTheStoredValueAndAClickStoresOneOrZero) {
    SetupRow row = kStored;
    row.SSL = GetParam().stored;
    file.addSetupRow(row);
    TfrmSetUp& w = openWindow();
    EXPECT_EQ(w.cbSSL->checkState(), GetParam().shown);

    const bool wasTicked = GetParam().shown == Qt::Checked;
    w.cbSSL->click();
    EXPECT_EQ(w.cbSSL->checkState(), wasTicked ? Qt::Unchecked : Qt::Checked);
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Editing);
    w.btnSave->trigger();
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).SSL.toInt(), wasTicked ? 0 : 1);

    w.cbSSL->click();
    w.btnSave->trigger();
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).SSL.toInt(), wasTicked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Values, SslBox,
                         ::testing::Values(SslCase{"One", 1, Qt::Checked},
                                           SslCase{"Zero", 0, Qt::Unchecked},
                                           SslCase{"Other", 7, Qt::PartiallyChecked},
                                           SslCase{"Null", QVariant(), Qt::PartiallyChecked}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, TypingEditsTheRecordAndStopsAt255Characters) {
    file.addSetupRow(kStored);
    TfrmSetUp& w = openWindow();

    QTest::keyClicks(w.txtAcct, QString(300, QLatin1Char('a')));
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Editing);
    QTest::keyClicks(w.txtType->lineEdit(), " typed");
    w.btnSave->trigger();

    const SetupRow saved = file.setupRowsFromMdbJson().value(0);
    EXPECT_EQ(saved.Username.toString(), "user" + QString(251, QLatin1Char('a')));
    EXPECT_EQ(saved.Type.toString(), "None typed");
    EXPECT_EQ(w.txtType->count(), 4) << "typed text is no new item";
}

TEST_F(SettingsWindowTest, PickingFromTheDropDownStoresTheItem) {
    file.addSetupRow(kStored);
    TfrmSetUp& w = openWindow();
    QTest::keyClick(w.txtType, Qt::Key_Down);
    EXPECT_EQ(w.txtType->currentText(), "Simple Login");
    w.btnSave->trigger();
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).Type.toString(), "Simple Login");
}

TEST_F(SettingsWindowTest, SaveRefreshesTheCacheButNotItsSender) {
    file.addSetupRow(kStored);
    mail::LoadMailSettings(frmMain->qrSetup);
    TfrmSetUp& w = openWindow();

    QTest::keyClicks(w.txtSMTP, ".changed");
    QTest::keyClicks(w.txtEmaiLAddy, ".changed");
    w.btnSave->trigger();
    w.btnSave->trigger();

    EXPECT_EQ(shownBoxes(), QList<Box>{information("Setup record saved")});
    EXPECT_EQ(mail::MailSettings.SMTP, "smtp.stored.changed");
    EXPECT_EQ(mail::MailSettings.FromEmail, "me@stored.example");
    EXPECT_EQ(mail::MailSettings.Loaded, 1);
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).FromEmail.toString(),
              "me@stored.example.changed");
}

TEST_F(SettingsWindowTest, SaveRefusedByTheDatabaseWarnsAndShowsTheRecordAsItWas) {
    file.addSetupRow(kStored);
    TfrmSetUp& w = openWindow();
    QTest::keyClicks(w.txtSMTP, ".mine");

    file.changeFirstSetupRow("Port", "2525");

    w.btnSave->trigger();
    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Warning);
    EXPECT_TRUE(boxes[0].text.startsWith("An exception has occured: "))
        << boxes[0].text.toStdString();
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Browsing);
    EXPECT_EQ(w.txtSMTP->text(), "smtp.stored");
    EXPECT_EQ(mail::MailSettings.Loaded, 0);
}

TEST_F(SettingsWindowTest, AnEmptyTableOpensOnANewRecordAndClosingAsks) {
    TfrmSetUp& w = openWindow();
    EXPECT_EQ(w.qrSetup.state(), db::QueryState::Inserting);
    EXPECT_EQ(w.cbSSL->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(w.txtSMTP->text().isEmpty());

    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    w.ToolButton4->trigger();

    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kQuestion)});
    EXPECT_FALSE(w.qrSetup.isOpen());
    EXPECT_EQ(file.setupRowsFromMdbJson().size(), 1);
    EXPECT_EQ(mail::MailSettings.Loaded, 1);
}

struct CloseCase {
    const char* name;
    ui::Answer answer;
    QString storedServer;
    bool staysOpen;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class CloseQuestion : public SettingsWindowTest, public ::testing::WithParamInterface<CloseCase> {};

// Yes stores the change and No drops it, and the window closes; Cancel keeps the window
// open with the change still typed in.
TEST_P(CloseQuestion, ClosesUnlessCancelled) {
    file.addSetupRow(kStored);
    TfrmSetUp& w = openWindow();
    QTest::keyClicks(w.txtSMTP, ".edited");
    ui::MessageBoxes::queueAnswer(GetParam().answer);

    w.close();  // the title bar's close command

    EXPECT_EQ(w.isVisible(), GetParam().staysOpen);
    EXPECT_EQ(shownBoxes(), QList<Box>{question(kQuestion)});
    EXPECT_EQ(w.qrSetup.isOpen(), GetParam().staysOpen);
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).SMTP.toString(), GetParam().storedServer);
    if (!GetParam().staysOpen) return;
    EXPECT_EQ(w.txtSMTP->text(), "smtp.stored.edited");
    ui::MessageBoxes::queueAnswer(ui::Answer::Yes);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).SMTP.toString(), "smtp.stored.edited");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseQuestion,
    ::testing::Values(CloseCase{"Yes", ui::Answer::Yes, "smtp.stored.edited", false},
                      CloseCase{"No", ui::Answer::No, "smtp.stored", false},
                      CloseCase{"Cancel", ui::Answer::Cancel, "smtp.stored", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWindowTest, AFailingOpenIsReportedAndTheWindowStillOpens) {
    frmMain->con.close();
    TfrmSetUp& w = openWindow();

    EXPECT_TRUE(w.isVisible());
    const QList<Box> boxes = shownBoxes();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].kind, ui::BoxKind::Error);
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_FALSE(w.qrSetup.isOpen());
    EXPECT_TRUE(w.txtSMTP->isReadOnly());

    w.ToolButton4->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(shownBoxes().size(), 1) << "nothing pending, nothing asked";
}

TEST_F(SettingsWindowTest, ClosingWithNothingChangedAsksNothing) {
    file.addSetupRow(kStored);
    TfrmSetUp& w = openWindow();
    w.ToolButton4->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(shownBoxes().isEmpty());
}

TEST_F(SettingsWindowTest, TheMenuCommandOpensTheWindowModallyAndForgetsItAfterwards) {
    file.addSetupRow(kStored);
    TfrmSetUp* seen = nullptr;
    QString shownServer;
    QTimer::singleShot(0, [&] {
        seen = frmSetUp;
        if (seen) {
            shownServer = seen->txtSMTP->text();
            seen->ToolButton4->trigger();
        }
    });
    // Should the window not close, a bounded fallback ends the modal loop.
    QObject fallback;
    QTimer::singleShot(20000, &fallback, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    frmMain->Setup1->trigger();
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(shownServer, "smtp.stored");
    EXPECT_EQ(frmSetUp, nullptr);
}

TEST_F(SettingsWindowTest, TheTestMessageAsksTheReachabilityCheckTheWindowWasMadeWith) {
    file.addSetupRow(kStored);
    int asked = 0;
    TfrmSetUp& w = openWindow([&] {
        ++asked;
        return false;  // while the main window's check would find the echo host answering
    });
    PromptAnswer prompt(PromptAnswer::Action::Cancel);  // closes the prompt should it open
    w.Button1->click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(prompt.asked);
    EXPECT_EQ(shownBoxes(), QList<Box>{information("There is no active internet connection")});
}

TEST_F(SettingsWindowTest, ShowingTheMainWindowLoadsTheCache) {
    file.addSetupRow(kStored);
    frmMain->show();
    EXPECT_EQ(mail::MailSettings.SMTP, "smtp.stored");
    EXPECT_EQ(mail::MailSettings.Loaded, 1);
    EXPECT_FALSE(frmMain->qrSetup.isOpen());
    frmMain->hide();
}

}  // namespace
