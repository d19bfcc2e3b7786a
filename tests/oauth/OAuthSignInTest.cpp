#include "SignInFixture.h"
#include "mail/OAuthAccounts.h"
#include "platform/net/SmtpError.h"
#include "platform/oauth/DesktopKeyring.h"

#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QSettings>
#include <QUrlQuery>

namespace {

using mail::OAuthProvider;
using testpeers::AiosmtpdPeer;
using testpeers::IdentityServer;

const QString kRefreshGrant = QStringLiteral("refresh_token");

class OAuthSignInTest : public oauthtest::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        if (IsSkipped()) return;
        startPeers(oauthtest::OAuthPeers::Trust::TestAuthority);
    }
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
        const char* redirect;  // Microsoft's registration names localhost; Google takes the IP
    };
    for (const Case& c : {Case{mail::kOAuthMicrosoftType, OAuthProvider::Microsoft,
                               "ann@tenant.test", "http://localhost:"},
                          Case{mail::kOAuthGoogleType, OAuthProvider::Google, "bob+mail@gmail.test",
                               "http://127.0.0.1:"}}) {
        SCOPED_TRACE(c.type);
        peers_.opened.clear();
        mail::signInWithBrowser(c.provider, c.account, browser());
        ASSERT_EQ(peers_.opened.size(), 1);
        const QUrlQuery asked(peers_.opened[0]);
        EXPECT_EQ(asked.queryItemValue("login_hint", QUrl::FullyDecoded), c.account);
        EXPECT_EQ(asked.queryItemValue("code_challenge_method"), "S256");
        EXPECT_TRUE(
            asked.queryItemValue("redirect_uri", QUrl::FullyDecoded).startsWith(c.redirect));
        EXPECT_EQ(peers_.lastPage()["text"].toString(),
                  QString("Sign-in finished: %1 is signed in. You can close this page and "
                          "return to Tessaly.")
                      .arg(c.account));

        sendOne(c.type, c.account);
        const QList<QJsonObject> attempts = smtp_->authAttempts();
        ASSERT_FALSE(attempts.isEmpty());
        EXPECT_EQ(attempts.last()["login"].toString(), c.account);
        EXPECT_TRUE(attempts.last()["success"].toBool());
        EXPECT_TRUE(attempts.last()["tls"].toBool());

        const std::optional<QString> stored =
            oauth::DesktopKeyring::refreshToken(oauthtest::keyringName(c.provider), c.account);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->startsWith("rt-"));
        EXPECT_EQ(filesHolding(*stored), QStringList());
        EXPECT_EQ(filesHolding(attempts.last()["token"].toString()), QStringList());
    }
    EXPECT_EQ(smtp_->messageFiles().size(), 2);
}

TEST_F(OAuthSignInTest, DeviceCodeSignInShowsTheCodeThenPollsUntilGranted) {
    QList<oauth::DeviceCodePrompt> prompts;
    identity_->control({{"account", "Dev@Tenant.test"}});  // the provider's own spelling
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
        EXPECT_EQ(e.kind, oauth::SignInError::Kind::Refused) << e.what();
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
         {Case{"revoked@tenant.test", true,
               "Sign in again: the sign-in for revoked@tenant.test is no longer valid. The "
               "sign-in was refused: invalid_grant: The refresh token has been revoked."},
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
        EXPECT_EQ(e.kind, oauth::SignInError::Kind::Refused);
        EXPECT_STREQ(e.what(), "The sign-in was declined: access_denied: The user declined.");
    }
    EXPECT_FALSE(mail::hasStoredSignIn(OAuthProvider::Google, "declined@gmail.test"));
    EXPECT_EQ(peers_.lastPage()["text"].toString(),
              "The sign-in did not succeed. The sign-in was declined: access_denied: The user "
              "declined.");
}

// The person approves the sign-in as someone else than the settings name: nothing is kept,
// in either flow, and the browser's page says so too. The provider's spelling of the same
// address is no mismatch.
TEST_F(OAuthSignInTest, SignInAsAnotherAccountIsRefusedBeforeAnythingIsKept) {
    struct Case {
        const char* name;
        bool browser;
        const char* approvedAs;
        const char* settings;
        bool kept;
    };
    const Case cases[] = {
        {"browser, another account", true, "dev@tenant.test", "ann@tenant.test", false},
        {"device code, another account", false, "dev@tenant.test", "ann2@tenant.test", false},
        {"browser, the same in other case", true, "Cat@Tenant.Test", "cat@tenant.test", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        identity_->control({{"account", c.approvedAs}});
        const QString refusal =
            QString(
                "You signed in as %1, but the settings say %2. Sign in as %2, or change the "
                "account under Username.")
                .arg(c.approvedAs, c.settings);
        try {
            if (c.browser)
                mail::signInWithBrowser(OAuthProvider::Microsoft, c.settings, browser());
            else
                mail::signInWithDeviceCode(OAuthProvider::Microsoft, c.settings,
                                           [](const oauth::DeviceCodePrompt&) {});
            EXPECT_TRUE(c.kept) << "signed in as another account";
        } catch (const oauth::SignInError& e) {
            EXPECT_FALSE(c.kept) << e.what();
            EXPECT_EQ(QString::fromStdString(e.what()), refusal);
        }
        EXPECT_EQ(mail::hasStoredSignIn(OAuthProvider::Microsoft, c.settings), c.kept);
        if (c.browser && !c.kept) {
            EXPECT_EQ(peers_.lastPage()["text"].toString(),
                      "The sign-in did not succeed. " + refusal);
        }
    }
}

// Google's desktop clients send their secret with every token request; Microsoft's public
// clients send none. The scopes ask for the identity as each provider documents.
TEST_F(OAuthSignInTest, TokenRequestsCarryEachProvidersSecretAndScopes) {
    struct Case {
        OAuthProvider provider;
        const char* account;
        QJsonValue secret;
        const char* signInScope;
        const char* refreshScope;  // no more than was granted, without the identity
    };
    for (const Case& c :
         {Case{OAuthProvider::Google, "sec@gmail.test", "not-so-secret",
               "https://mail.google.com/ openid email", "https://mail.google.com/"},
          Case{OAuthProvider::Microsoft, "sec@tenant.test", QJsonValue::Null,
               "https://outlook.office.com/SMTP.Send offline_access openid email profile",
               "https://outlook.office.com/SMTP.Send offline_access"}}) {
        SCOPED_TRACE(c.account);
        mail::signInWithBrowser(c.provider, c.account, browser());
        EXPECT_FALSE(mail::accessToken(c.provider, c.account, true).isEmpty());
        const QList<QJsonObject> requests = identity_->requests();
        ASSERT_GE(requests.size(), 3);
        const QJsonObject authorize = requests[requests.size() - 3];
        EXPECT_EQ(authorize["query"]["scope"].toString(), c.signInScope);
        for (const QJsonObject& request : requests.mid(requests.size() - 2)) {
            SCOPED_TRACE(request["grant_type"].toString().toStdString());
            EXPECT_EQ(request["client_secret"], c.secret);
        }
        EXPECT_EQ(requests.last()["grant_type"], "refresh_token");
        EXPECT_EQ(requests.last()["scope"].toString(), c.refreshScope);
    }
}

// The addresses built in are the providers' documented ones; a tenant narrows Microsoft's.
TEST(BuiltInEndpointsTest, AreTheProvidersDocumentedAddresses) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly");
    settings.remove("OAuth");
    settings.sync();
    const oauth::Endpoints microsoft = mail::oauthEndpoints(OAuthProvider::Microsoft);
    EXPECT_EQ(microsoft.authorize,
              QUrl("https://login.microsoftonline.com/organizations/oauth2/v2.0/authorize"));
    EXPECT_EQ(microsoft.token,
              QUrl("https://login.microsoftonline.com/organizations/oauth2/v2.0/token"));
    EXPECT_EQ(microsoft.device,
              QUrl("https://login.microsoftonline.com/organizations/oauth2/v2.0/devicecode"));
    EXPECT_TRUE(microsoft.scope.split(' ').contains("https://outlook.office.com/SMTP.Send"));
    EXPECT_TRUE(microsoft.scope.split(' ').contains("offline_access"));
    EXPECT_EQ(microsoft.identityScope, "openid email profile");
    EXPECT_EQ(microsoft.loopbackHost, "localhost");

    const oauth::Endpoints google = mail::oauthEndpoints(OAuthProvider::Google);
    EXPECT_EQ(google.authorize, QUrl("https://accounts.google.com/o/oauth2/v2/auth"));
    EXPECT_EQ(google.token, QUrl("https://oauth2.googleapis.com/token"));
    EXPECT_TRUE(google.device.isEmpty());  // Google's device flow does not take the mail scope
    EXPECT_TRUE(google.scope.split(' ').contains("https://mail.google.com/"));
    EXPECT_EQ(google.identityScope, "openid email");
    EXPECT_EQ(google.loopbackHost, "127.0.0.1");

    settings.setValue("OAuth/MicrosoftTenant", "contoso.onmicrosoft.com");
    settings.sync();
    EXPECT_EQ(mail::oauthEndpoints(OAuthProvider::Microsoft).token,
              QUrl("https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/token"));
    settings.remove("OAuth");
}

}  // namespace
