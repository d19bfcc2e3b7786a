// The settings window with the OAuth types: signing in, and the test message with the token.
#include "OAuthPeers.h"
#include "SettingsWindowFixture.h"
#include "WindowChecks.h"

#include "mail/OAuthAccounts.h"
#include "platform/dbui/DbComboBox.h"
#include "platform/dbui/DbEdit.h"
#include "platform/oauth/TokenFile.h"
#include "platform/ui/HourglassCursor.h"

#include <unistd.h>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

namespace {

// Runs `action` once `condition` holds, looking every 20 ms for at most 20 s: the steps a
// person takes while the sign-in's own wait runs the events.
void doWhen(std::function<bool()> condition, std::function<void()> action, int tries = 1000) {
    QTimer::singleShot(20, [condition, action, tries] {
        if (condition())
            action();
        else if (tries > 0)
            doWhen(condition, action, tries - 1);
        else
            ADD_FAILURE() << "the window never reached the awaited state";
    });
}

bool waitingFor(const TfrmSetUp& w) { return w.btnCancelSignIn->isVisible(); }

// Whether anything still listens at the redirect address of a sign-in address.
bool listening(const QUrl& signInAddress) {
    const QUrl redirect(
        QUrlQuery(signInAddress).queryItemValue("redirect_uri", QUrl::FullyDecoded));
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(redirect.port()));
    return socket.waitForConnected(2000);
}

class SignInWindowTest : public SettingsWindowTest {
protected:
    void SetUp() override {
        const QString missing = oauthtest::keyringMissing();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        SettingsWindowTest::SetUp();
        QString error;
        ASSERT_TRUE(peers_.start(&error)) << error.toStdString();
    }

    // The test's browser unless `desktopOpener`: then the window's own, the desktop's opener.
    TfrmSetUp& openOn(const QString& type, const QString& account, bool desktopOpener = false) {
        if (file.setupRowsFromMdbJson().isEmpty())
            file.addSetupRow({"localhost", QString::number(peers_.smtp->port()), type, account, "",
                              "me@example.com", 1});
        else
            file.changeFirstSetupRow("Username", account);
        TfrmSetUp& w = openWindow([] { return true; });
        if (!desktopOpener) w.openBrowser = peers_.browser();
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
         {information("code@tenant.test is signed in.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::MessageBoxes::clearShown();
        const QString& account = c.account;
        TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", account);
        if (!c.browser) w.openBrowser = [](const QUrl&) { return false; };
        peers_.identity->control({{"account", account}});  // who approves the code
        QString line;
        QString address;
        // Without a browser the line changes once the provider has given the code.
        doWhen([&] { return waitingFor(w) && (c.browser || w.txtSignInAddress->isVisible()); },
               [&] {
                   line = w.lblSignIn->text();
                   address = w.txtSignInAddress->isVisible() ? w.txtSignInAddress->text() : "";
               });
        QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
        EXPECT_EQ(shownBoxes(), c.boxes);
        if (c.browser) {
            EXPECT_EQ(line, "Waiting for you to sign in in your web browser…");
            EXPECT_EQ(address, "");
        } else {
            EXPECT_EQ(line,
                      "No web browser could be opened. Open this address on any device, "
                      "enter the code WXYZ-1234 and sign in there:");
            EXPECT_EQ(address, "https://127.0.0.1/device");
        }
        EXPECT_FALSE(w.lblSignIn->isVisible());
        EXPECT_EQ(w.height(), 249);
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

TEST_F(SignInWindowTest, CancelEndsTheWaitAndASecondSignInIsTheOnlyOneHeardFrom) {
    const QString account = "again@tenant.test";
    TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", account);
    QList<QUrl> given;
    w.openBrowser = [&](const QUrl& url) {
        given << url;
        return true;  // taken, but nobody signs in
    };
    bool secondClickStartedOne = true;
    doWhen([&] { return waitingFor(w); },
           [&] {
               EXPECT_FALSE(w.btnSignIn->isEnabled());
               EXPECT_FALSE(w.btnSignOut->isVisible());
               EXPECT_EQ(w.lblSignIn->text(), "Waiting for you to sign in in your web browser…");
               EXPECT_TRUE(w.lblSignIn->textInteractionFlags() & Qt::TextSelectableByMouse);
               w.btnSignInClick();  // one sign-in at a time: the second is not started
               secondClickStartedOne = given.size() > 1;
               QTest::mouseClick(w.btnCancelSignIn, Qt::LeftButton);
           });
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    EXPECT_FALSE(secondClickStartedOne);
    ASSERT_EQ(given.size(), 1);
    EXPECT_EQ(shownBoxes(), QList<Box>{}) << "a cancelled sign-in says nothing";
    EXPECT_FALSE(listening(given[0])) << "the listener outlived Cancel";
    EXPECT_TRUE(w.btnSignIn->isEnabled());
    EXPECT_TRUE(w.btnSignOut->isVisible());
    EXPECT_FALSE(w.btnCancelSignIn->isVisible());
    EXPECT_EQ(w.height(), 249);
    EXPECT_FALSE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));

    // The code on another device, cancelled while polling: the polling stops.
    w.openBrowser = [](const QUrl&) { return false; };
    const QString deviceGrant = "urn:ietf:params:oauth:grant-type:device_code";
    doWhen([&] { return w.txtSignInAddress->isVisible(); },
           [&] { QTest::mouseClick(w.btnCancelSignIn, Qt::LeftButton); });
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    const int polls = peers_.identity->grants(deviceGrant);
    QTest::qWait(2500);  // more than two of the server's polling intervals
    EXPECT_EQ(peers_.identity->grants(deviceGrant), polls);
    EXPECT_EQ(shownBoxes(), QList<Box>{});

    w.openBrowser = peers_.browser();
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    EXPECT_EQ(shownBoxes(), QList<Box>{information("again@tenant.test is signed in.")});
    QTest::qWait(1000);
    EXPECT_EQ(shownBoxes(), QList<Box>{information("again@tenant.test is signed in.")});
    EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));
}

TEST_F(SignInWindowTest, WithoutABrowserGooglesAddressIsShownToCopyAndOpenByHand) {
    const QString account = "copy@gmail.test";
    TfrmSetUp& w = openOn("OAuth 2.0 (Google)", account);
    w.openBrowser = [](const QUrl&) { return false; };
    QString line;
    QString shown;
    oauth::OAuthClient::BrowserLauncher byHand = peers_.browser();
    doWhen([&] { return w.txtSignInAddress->isVisible(); },
           [&] {
               line = w.lblSignIn->text();
               shown = w.txtSignInAddress->text();
               EXPECT_TRUE(w.txtSignInAddress->isReadOnly());
               w.txtSignInAddress->selectAll();
               EXPECT_EQ(w.txtSignInAddress->selectedText(), shown);
               byHand(QUrl(shown, QUrl::StrictMode));  // pasted into a browser
           });
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    EXPECT_EQ(line,
              "No web browser could be opened. Open this address in a browser on this "
              "computer and sign in there:");
    EXPECT_TRUE(shown.startsWith(peers_.identity->url("/authorize"))) << shown.toStdString();
    EXPECT_EQ(shownBoxes(), QList<Box>{information("copy@gmail.test is signed in.")});
    EXPECT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Google, account));
}

TEST_F(SignInWindowTest, SignOutRemovesTheStoredSignIn) {
    const QString account = "out@tenant.test";
    TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", account);
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    ASSERT_TRUE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));
    ui::MessageBoxes::clearShown();
    QTest::mouseClick(w.btnSignOut, Qt::LeftButton);
    QTest::mouseClick(w.btnSignOut, Qt::LeftButton);
    EXPECT_EQ(shownBoxes(), (QList<Box>{information("The sign-in of out@tenant.test is removed."),
                                        information("No sign-in of out@tenant.test is stored.")}));
    EXPECT_FALSE(mail::hasStoredSignIn(mail::OAuthProvider::Microsoft, account));
}

// The next opening has the window's own size, not the one the waiting line lent it.
TEST_F(SignInWindowTest, ClosingTheWindowEndsAWaitingSignIn) {
    TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", "closed@tenant.test");
    const QSize own = w.size();
    QList<QUrl> given;
    w.openBrowser = [&](const QUrl& url) {
        given << url;
        return true;
    };
    QSize waiting;
    doWhen([&] { return waitingFor(w); },
           [&] {
               waiting = w.size();
               w.close();
           });
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(given.size(), 1);
    EXPECT_FALSE(listening(given[0]));
    EXPECT_EQ(shownBoxes(), QList<Box>{});
    EXPECT_GT(waiting.height(), own.height());
    EXPECT_EQ(openOn("OAuth 2.0 (Microsoft 365)", "closed@tenant.test").size(), own);
}

TEST_F(SignInWindowTest, OnADisplayTheOpenersExitStatusDecidesWhetherTheCodeStandsIn) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs the virtual display of tests/oauth/on-virtual-display.sh";
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    const QString deviceGrant = "urn:ietf:params:oauth:grant-type:device_code";
    const struct {
        const char* name;
        QString opener;
        const char* account;
        QStringList lines;  // what the waiting line said, in turn
        int devicePolls;
    } cases[] = {
        {"an opener that finds no browser",
         "sleep 0.3; echo 'no method available' >&2; exit 3",
         "nobrowser@tenant.test",
         {"Waiting for you to sign in in your web browser…",
          "No web browser could be opened. Open this address on any device, enter the code "
          "WXYZ-1234 and sign in there:"},
         2},
        {"an opener that hands the address to a browser",
         peers_.browserCommand().join(' ') + " \"$1\" >/dev/null 2>&1 &\nexit 0",
         "browser@tenant.test",
         {"Waiting for you to sign in in your web browser…"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile script(bin.filePath("xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write("#!/bin/sh\n" + c.opener.toUtf8() + "\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ui::MessageBoxes::clearShown();
        const int before = peers_.identity->grants(deviceGrant);
        peers_.identity->control({{"account", c.account}});  // who approves the code
        TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", c.account, true);
        QStringList lines;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QString text = w.lblSignIn->isVisible() ? w.lblSignIn->text() : QString();
            if (!text.isEmpty() && (lines.isEmpty() || lines.last() != text)) lines << text;
        });
        watch.start(10);
        QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
        watch.stop();
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(shownBoxes(), QList<Box>{information(QString(c.account) + " is signed in.")});
        EXPECT_EQ(peers_.identity->grants(deviceGrant) - before, c.devicePolls);
        ui::MessageBoxes::queueAnswer(ui::Answer::No);
        w.close();
        window.reset();
    }
    qputenv("PATH", path);
}

TEST_F(SignInWindowTest, ASignInThatCouldNotBeKeptIsRefusedBeforeTheBrowserOpens) {
    // The token file chosen in the user's settings, but its folder open to everybody.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly");
    settings.setValue("OAuth/TokenStore", "file");
    settings.sync();
    const QString folder = QFileInfo(oauth::TokenFile::defaultPath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::Permissions(0x7777));
    TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", "open@tenant.test");
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings.remove("OAuth/TokenStore");
    EXPECT_EQ(
        shownBoxes(),
        QList<Box>{warning("The sign-in did not succeed: The folder " + folder +
                           " of the sign-in file may be changed by other users (owner " +
                           QString::number(::geteuid()) +
                           ", mode 0777). Make it your own and private: chmod 700 " + folder)});
    EXPECT_TRUE(peers_.opened.isEmpty()) << "the browser was asked first";
    EXPECT_TRUE(peers_.identity->requests().isEmpty());
    EXPECT_TRUE(w.btnSignIn->isEnabled());
}

TEST_F(SignInWindowTest, AProviderSlowToAnswerIsSaidUnderWhatTheSignInWaitsFor) {
    peers_.identity->control(
        {{"faults", QJsonObject{{"authorization_code", QJsonArray{"temporarily_unavailable"}}}},
         {"retry_after", 1}});
    TfrmSetUp& w = openOn("OAuth 2.0 (Microsoft 365)", "slow@tenant.test");
    QStringList lines;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QString text = w.lblSignIn->isVisible() ? w.lblSignIn->text() : QString();
        if (!text.isEmpty() && (lines.isEmpty() || lines.last() != text)) lines << text;
    });
    watch.start(10);
    QTest::mouseClick(w.btnSignIn, Qt::LeftButton);
    watch.stop();
    EXPECT_EQ(shownBoxes(), QList<Box>{information("slow@tenant.test is signed in.")});
    ASSERT_EQ(lines.size(), 2) << lines.join(" | ").toStdString();
    EXPECT_EQ(lines[0], "Waiting for you to sign in in your web browser…");
    EXPECT_TRUE(lines[1].startsWith(lines[0] + "\nThe sign-in server "));
    EXPECT_TRUE(lines[1].endsWith("trying again in 1 s (attempt 2 of 4)."))
        << lines[1].toStdString();
    EXPECT_EQ(w.height(), 249);
}

// Run only inside runThisProgram(): the sign-in's refusals in the desktop's language, the
// provider's own words as they came: one from the provider, one from the sign-in file's folder.
TEST_F(SignInWindowTest, DISABLED_SignInRefusalsAreToldInTheDesktopsLanguage) {
    testsupport::startAsTheDesktopAsks();
    const bool german = qEnvironmentVariable("LANG").startsWith("de");
    const QString prefix =
        german ? "Die Anmeldung ist nicht gelungen: " : "The sign-in did not succeed: ";

    peers_.identity->control({{"deny", true}});
    QTest::mouseClick(openOn("OAuth 2.0 (Google)", "declined@gmail.test").btnSignIn,
                      Qt::LeftButton);
    EXPECT_EQ(shownBoxes(), QList<Box>{warning(prefix +
                                               (german ? "Die Anmeldung wurde abgelehnt: "
                                                       : "The sign-in was declined: ") +
                                               "access_denied: The user declined.")});
    // The browser's page says it in the same language; the reason itself as it was kept.
    EXPECT_EQ(peers_.lastPage()["text"].toString(),
              (german ? "Die Anmeldung ist nicht gelungen. " : "The sign-in did not succeed. ") +
                  QString("The sign-in was declined: access_denied: The user declined."));

    ui::MessageBoxes::clearShown();
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly");
    settings.setValue("OAuth/TokenStore", "file");
    settings.sync();
    const QString folder = QFileInfo(oauth::TokenFile::defaultPath()).absolutePath();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFile::Permissions(0x7777));
    QTest::mouseClick(openOn("OAuth 2.0 (Google)", "open@gmail.test").btnSignIn, Qt::LeftButton);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings.remove("OAuth/TokenStore");
    const QString owner = QString::number(::geteuid());
    const QString words =
        german
            ? "Der Ordner " + folder +
                  " der Anmeldedatei kann von anderen Benutzern geändert werden (Eigentümer " +
                  owner + ", Modus 0777). Machen Sie ihn zu Ihrem eigenen und privat: chmod 700 " +
                  folder
            : "The folder " + folder +
                  " of the sign-in file may be changed by other users (owner " + owner +
                  ", mode 0777). Make it your own and private: chmod 700 " + folder;
    EXPECT_EQ(shownBoxes(), QList<Box>{warning(prefix + words)});
}

TEST_F(SignInWindowTest, SignInRefusalsAreToldInTheDesktopsLanguage) {
    for (const char* language : {"LANG=en_US.UTF-8", "LANG=de_DE.UTF-8"}) {
        QString output;
        EXPECT_EQ(testsupport::runThisProgram(
                      "SignInWindowTest.DISABLED_SignInRefusalsAreToldInTheDesktopsLanguage",
                      {"LC_ALL=", language}, &output),
                  0)
            << language << "\n"
            << output.toStdString();
        EXPECT_FALSE(output.contains("[  SKIPPED ]")) << output.toStdString();
    }
}

}  // namespace
