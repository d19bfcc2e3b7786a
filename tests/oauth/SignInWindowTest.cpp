// The settings window with the OAuth types: signing in, and the test message with the token.
#include "OAuthPeers.h"
#include "SettingsWindowFixture.h"

#include "mail/OAuthAccounts.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"
#include "platform/ui/HourglassCursor.h"

#include <QTest>

namespace {

class SignInWindowTest : public SettingsWindowTest {
protected:
    void SetUp() override {
        const QString missing = oauthtest::keyringMissing();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        SettingsWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(peers_.start(&error)) << error.toStdString();
    }

    TfrmSetUp& openOn(const QString& type, const QString& account) {
        if (file.setupRowsFromMdbJson().isEmpty())
            file.addSetupRow({"localhost", QString::number(peers_.smtp->port()), type, account, "",
                              "me@example.com", 1});
        else
            file.changeFirstSetupRow("Username", account);
        TfrmSetUp& w = openWindow([] { return true; });
        w.openBrowser = peers_.browser();
        return w;
    }

    oauthtest::OAuthPeers peers_;
};

TEST_F(SignInWindowTest, TheTypeDecidesBetweenPasswordAndSignIn) {
    TfrmSetUp& w = openOn("None", "");
    ASSERT_EQ(w.txtType->count(), 4);
    EXPECT_EQ(w.txtType->itemText(2), "OAuth 2.0 (Microsoft 365)");
    EXPECT_EQ(w.txtType->itemText(3), "OAuth 2.0 (Google)");
    const struct {
        int presses;
        bool signIn;
    } steps[] = {{1, false}, {1, true}, {1, true}, {-3, false}};
    for (const auto& step : steps) {
        for (int i = 0; i < std::abs(step.presses); ++i)
            QTest::keyClick(w.txtType, step.presses > 0 ? Qt::Key_Down : Qt::Key_Up);
        SCOPED_TRACE(w.txtType->currentText().toStdString());
        EXPECT_EQ(w.btnSignIn->isVisible(), step.signIn);
        EXPECT_EQ(w.txtPwd->isVisible(), !step.signIn);
    }
    w.btnSave->trigger();
    EXPECT_EQ(file.setupRowsFromMdbJson().value(0).Type.toString(), "None");
}

TEST_F(SignInWindowTest, SignInThenTheTestMessageGoesWithTheToken) {
    struct Case {
        const char* name;
        QString account;
        bool browser;
        QList<Box> boxes;
    };
    const Case cases[] = {
        {"browser", "win@tenant.test", true, {information("win@tenant.test is signed in.")}},
        {"no browser: a code for another device",
         "code@tenant.test",
         false,
         {information("Open https://127.0.0.1/device on any device, enter the code WXYZ-1234 and "
                      "sign in there. "
                      "Press OK first."),
          information("code@tenant.test is signed in.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MessageBoxes::clearShown();
        const QString& account = c.account;
        TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", account);
        if (!c.browser) w.openBrowser = [](const QUrl&) { return false; };
        peers_.identity->control({{"account", account}});  // who approves the code
        QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
        EXPECT_EQ(shownBoxes(), c.boxes);
        EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));

        ui::MessageBoxes::clearShown();
        PromptAnswer prompt(PromptAnswer::Action::Save, "someone@example.com");
        w.Button1->click();
        EXPECT_FALSE(ui::HourglassCursor::active());
        EXPECT_EQ(shownBoxes(), QList<Box>{information("The test email has been sent")});
        const QList<QJsonObject> attempts = peers_.smtp->authAttempts();
        ASSERT_FALSE(attempts.isEmpty());
        EXPECT_EQ(attempts.last()["login"].toString(), account);
        EXPECT_TRUE(attempts.last()["success"].toBool());
        EXPECT_TRUE(w.txtPwd->text().isEmpty());

        ui::MessageBoxes::queueAnswer(ui::Answer::No);
        w.close();
        window.reset();
    }
}

TEST_F(SignInWindowTest, SignInWithoutAnAccountAsksForOne) {
    TfrmSetUp& w = openOn("OAuth 2.0 (Google)", "");
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    EXPECT_EQ(shownBoxes(),
              QList<Box>{information("Enter the account to sign in with under Username")});
    EXPECT_TRUE(peers_.opened.isEmpty());
}

}  // namespace
