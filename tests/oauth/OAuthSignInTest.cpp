#include "OAuthPeers.h"
#include "mail/OAuthAccounts.h"
#include "mail/SmtpSession.h"
#include "platform/net/MailMessage.h"
#include "platform/oauth/DesktopKeyring.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QUrlQuery>

namespace {

using mail::OAuthProvider;
using testpeers::AiosmtpdPeer;
using testpeers::IdentityServer;

const QString kRefreshGrant = QStringLiteral("refresh_token");

// The peers, and the keyring of the private session bus.
class OAuthSignInTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString missing = oauthtest::keyringMissing();
        if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
        QString error;
        ASSERT_TRUE(peers_.start(&error)) << error.toStdString();
        smtp_ = peers_.smtp.get();
        identity_ = peers_.identity.get();
    }

    oauth::OAuthClient::BrowserLauncher browser() { return peers_.browser(); }

    // One test message through the session as the windows set it up; a new connection each time.
    void sendOne(const QString& type, const QString& account) {
        mail::SmtpSession session;
        session.SetUpSmtpSession("localhost", type, true, QString::number(smtp_->port()), account,
                                 "");
        session.Connect();
        net::MailMessage message;
        message.setFromAddress(account);
        message.setRecipients("ann@example.org");
        message.setSubject("Token test");
        session.Send(message);
        session.Disconnect();
    }

    oauthtest::OAuthPeers peers_;
    AiosmtpdPeer* smtp_ = nullptr;
    IdentityServer* identity_ = nullptr;
};

// Every file under the home folder (settings, caches, the keyring's own file) that holds `text`.
QStringList filesHolding(const QString& text) {
    QStringList found;
    QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            found << file.fileName();
    }
    return found;
}

TEST_F(OAuthSignInTest, BrowserSignInSendsAndKeepsTheRefreshTokenOnlyInTheKeyring) {
    struct Case {
        const char* type;
        OAuthProvider provider;
        const char* account;
    };
    for (const Case& c :
         {Case{mail::kOAuthMicrosoftType, OAuthProvider::Microsoft, "ann@tenant.test"},
          Case{mail::kOAuthGoogleType, OAuthProvider::Google, "bob+mail@gmail.test"}}) {
        SCOPED_TRACE(c.type);
        peers_.opened.clear();
        mail::signInWithBrowser(c.provider, c.account, browser());
        ASSERT_EQ(peers_.opened.size(), 1);
        const QUrlQuery asked(peers_.opened[0]);
        EXPECT_EQ(asked.queryItemValue("login_hint", QUrl::FullyDecoded), c.account);
        EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
        EXPECT_TRUE(asked.queryItemValue("redirect_uri", QUrl::FullyDecoded)
                        .startsWith("http://localhost:"));

        sendOne(c.type, c.account);
        const QList<QJsonObject> attempts = smtp_->authAttempts();
        ASSERT_FALSE(attempts.isEmpty());
        EXPECT_EQ(attempts.last()["login"].toString(), c.account);
        EXPECT_TRUE(attempts.last()["success"].toBool());
        EXPECT_TRUE(attempts.last()["tls"].toBool());

        const std::optional<QString> stored = oauth::DesktopKeyring::refreshToken(
            c.provider == OAuthProvider::Microsoft ? "microsoft365" : "google", c.account);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->startsWith("rt-"));
        EXPECT_EQ(filesHolding(*stored), QStringList());
        EXPECT_EQ(filesHolding(attempts.last()["token"].toString()), QStringList());
    }
    EXPECT_EQ(smtp_->messageFiles().size(), 2);
}

TEST_F(OAuthSignInTest, DeviceCodeSignInShowsTheCodeThenPollsUntilGranted) {
    QList<oauth::DeviceCodePrompt> prompts;
    mail::signInWithDeviceCode(OAuthProvider::Microsoft, "dev@tenant.test",
                               [&](const oauth::DeviceCodePrompt& p) { prompts << p; });
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].userCode, "WXYZ-1234");
    EXPECT_EQ(prompts[0].verificationUri, QUrl("https://127.0.0.1/device"));
    EXPECT_EQ(identity_->grants("urn:ietf:params:oauth:grant-type:device_code"), 2);
    sendOne(mail::kOAuthMicrosoftType, "dev@tenant.test");
    EXPECT_EQ(smtp_->messageFiles().size(), 1);

    try {
        mail::signInWithDeviceCode(OAuthProvider::Google, "dev@gmail.test",
                                   [](const oauth::DeviceCodePrompt&) {});
        ADD_FAILURE() << "Google has no device sign-in for mail";
    } catch (const oauth::SignInError& e) {
        EXPECT_FALSE(e.refused) << e.what();
    }
}

TEST_F(OAuthSignInTest, AccessTokenNearItsEndIsRefreshedBeforeUseAndAGoodOneIsReused) {
    struct Case {
        const char* account;
        int lifetimeSeconds;
        int refreshes;
    };
    // Two sends on two connections each; 30 s is inside the renewal margin, as a day later is.
    for (const Case& c : {Case{"long@tenant.test", 3600, 0}, Case{"short@tenant.test", 30, 2}}) {
        SCOPED_TRACE(c.account);
        identity_->control({{"lifetime", c.lifetimeSeconds}});
        const int before = identity_->grants(kRefreshGrant);
        mail::signInWithBrowser(OAuthProvider::Microsoft, c.account, browser());
        sendOne(mail::kOAuthMicrosoftType, c.account);
        sendOne(mail::kOAuthMicrosoftType, c.account);
        EXPECT_EQ(identity_->grants(kRefreshGrant) - before, c.refreshes);
        const QList<QJsonObject> attempts = smtp_->authAttempts();
        ASSERT_GE(attempts.size(), 2);
        EXPECT_EQ(attempts[attempts.size() - 1]["token"] == attempts[attempts.size() - 2]["token"],
                  c.refreshes == 0);
        for (const QJsonObject& attempt : attempts) EXPECT_TRUE(attempt["success"].toBool());
    }
}

TEST_F(OAuthSignInTest, TokenRefusedByTheMailServerIsRefreshedOnceAndTheSendGoesOn) {
    const QString account = "refused@tenant.test";
    mail::signInWithBrowser(OAuthProvider::Microsoft, account, browser());
    sendOne(mail::kOAuthMicrosoftType, account);
    smtp_->acceptTokens({});  // the server no longer takes any token issued so far
    sendOne(mail::kOAuthMicrosoftType, account);

    const QList<QJsonObject> attempts = smtp_->authAttempts();
    ASSERT_EQ(attempts.size(), 3);
    EXPECT_EQ(attempts[1]["token"], attempts[0]["token"]);
    EXPECT_FALSE(attempts[1]["success"].toBool());
    EXPECT_TRUE(attempts[2]["success"].toBool());
    EXPECT_EQ(identity_->grants(kRefreshGrant), 1);
    EXPECT_EQ(smtp_->messageFiles().size(), 2);
}

// A tenant with SMTP AUTH turned off refuses every token: one refresh and one more try, then
// the refusal stands as a refused sign-in (which ends a run), and the grant is kept.
TEST_F(OAuthSignInTest, ATenantWithoutSmtpAuthIsRefusedAfterOneRefreshAndTheGrantStays) {
    const QString account = "ann@tenant.test";
    mail::signInWithBrowser(OAuthProvider::Microsoft, account, browser());
    const QString reply =
        "535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
        "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information.";
    smtp_->refuseSignIns(reply);
    try {
        sendOne(mail::kOAuthMicrosoftType, account);
        ADD_FAILURE() << "sent although every sign-in is refused";
    } catch (const net::AuthenticationRefused& e) {
        EXPECT_EQ(QString::number(e.replyCode()) + " " + e.what(), reply);
    }
    const QList<QJsonObject> attempts = smtp_->authAttempts();
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_NE(attempts[0]["token"], attempts[1]["token"]);
    EXPECT_EQ(identity_->grants(kRefreshGrant), 1);
    EXPECT_TRUE(mail::hasStoredSignIn(OAuthProvider::Microsoft, account));
    EXPECT_TRUE(smtp_->messageFiles().isEmpty());
}

TEST_F(OAuthSignInTest, WithoutAWorkingGrantTheSendStopsAndSaysHowToSignIn) {
    struct Case {
        const char* account;
        bool signedIn;
        const char* says;
    };
    for (const Case& c :
         {Case{"revoked@tenant.test", true, "Sign in again: the sign-in for revoked@tenant.test"},
          Case{"never@tenant.test", false, "No sign-in is stored for never@tenant.test"}}) {
        SCOPED_TRACE(c.account);
        identity_->control({});
        if (c.signedIn) mail::signInWithBrowser(OAuthProvider::Microsoft, c.account, browser());
        identity_->control({{"revoked", true}});
        smtp_->acceptTokens({});
        try {
            sendOne(mail::kOAuthMicrosoftType, c.account);
            ADD_FAILURE() << "sent without a working grant";
        } catch (const mail::SignInNeeded& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
        EXPECT_FALSE(mail::hasStoredSignIn(OAuthProvider::Microsoft, c.account));
    }
    EXPECT_TRUE(smtp_->messageFiles().isEmpty());
}

TEST_F(OAuthSignInTest, DeclinedConsentInTheBrowserStoresNothing) {
    identity_->control({{"deny", true}});
    try {
        mail::signInWithBrowser(OAuthProvider::Google, "declined@gmail.test", browser());
        FAIL() << "signed in without consent";
    } catch (const oauth::SignInError& e) {
        EXPECT_TRUE(e.refused);
        EXPECT_STREQ(e.what(), "The sign-in was refused: The user declined.");
    }
    EXPECT_FALSE(mail::hasStoredSignIn(OAuthProvider::Google, "declined@gmail.test"));
}

}  // namespace
