// A provider's bad minute: every temporary fault on refresh and on device-code polling keeps
// the stored grant and is asked again (seen on the wire), and only the provider's word that
// the grant is gone removes it.
#include "SignInFixture.h"
#include "mail/OAuthAccounts.h"

#include <QJsonArray>

namespace {

using mail::OAuthProvider;

const QString kRefreshGrant = QStringLiteral("refresh_token");
const QString kDeviceGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

class TokenFaultsTest : public oauthtest::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        if (IsSkipped()) return;
        startPeers(oauthtest::OAuthPeers::Trust::TestAuthority);
    }

    // The token requests of one grant type, in order.
    QList<QJsonObject> tokenRequests(const QString& grant) const {
        QList<QJsonObject> found;
        for (const QJsonObject& request : identity_->requests())
            if (request["grant_type"].toString() == grant) found << request;
        return found;
    }

    static bool anyContains(const QStringList& lines, const QString& text) {
        return !lines.filter(text).isEmpty();
    }
};

// Every access token needs a refresh (it lives 30 s, inside the renewal margin), and the
// first refresh of each send meets the fault.
TEST_F(TokenFaultsTest, TemporaryFaultOnRefreshIsAskedAgainAndTheSendGoesOn) {
    struct Case {
        const char* fault;
        const char* shown;  // in the status line of the pause
    };
    const Case cases[] = {
        {"temporarily_unavailable",
         "answered temporarily_unavailable: AADSTS90033: A transient error has occurred."},
        {"rate_limited", "answered rate_limit_exceeded: Too many requests."},
        {"server_error", "answered server_error: The server met an unexpected condition."},
        {"bad_gateway", "answered HTTP 502 Bad Gateway"},
        {"cut", "could not be reached"},
    };
    const QString account = "busy@tenant.test";
    identity_->control({{"lifetime", 30}});
    mail::signInWithBrowser(OAuthProvider::Microsoft, account, browser());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const int before = int(tokenRequests(kRefreshGrant).size());
        identity_->control(
            {{"lifetime", 30}, {"faults", QJsonObject{{"refresh_token", QJsonArray{c.fault}}}}});
        QStringList status;
        sendOne(mail::kOAuthMicrosoftType, account, &status);
        QStringList served;
        for (const QJsonObject& request : tokenRequests(kRefreshGrant).mid(before))
            served << request["fault"].toString("none");
        status << "faults served: " + served.join(' ');
        EXPECT_TRUE(anyContains(status, c.shown)) << status.join('\n').toStdString();
        EXPECT_TRUE(anyContains(status, "trying again in")) << status.join('\n').toStdString();
        const QList<QJsonObject> refreshes = tokenRequests(kRefreshGrant).mid(before);
        ASSERT_GE(refreshes.size(), 2);
        EXPECT_EQ(refreshes.first()["fault"].toString(), c.fault);
        EXPECT_TRUE(refreshes.last()["fault"].isNull());
        EXPECT_TRUE(mail::hasStoredSignIn(OAuthProvider::Microsoft, account));
    }
    EXPECT_EQ(smtp_->messageFiles().size(), int(std::size(cases)));
}

// A provider that stays down for every attempt: the run hears why, with the provider's code
// and words, and the grant is still there for the next run, which then works.
TEST_F(TokenFaultsTest, ProviderDownForEveryAttemptKeepsTheSignInForTheNextRun) {
    const QString account = "outage@tenant.test";
    mail::signInWithBrowser(OAuthProvider::Microsoft, account, browser());
    QJsonArray outage;
    for (int i = 0; i < oauth::OAuthClient::kAttempts; ++i) outage << "temporarily_unavailable";
    identity_->control({{"faults", QJsonObject{{"refresh_token", outage}}}});
    QStringList status;
    try {
        mail::accessToken(OAuthProvider::Microsoft, account, true,
                          [&](const QString& line) { status << line; });
        FAIL() << "a token from a provider that is down";
    } catch (const oauth::SignInError& e) {
        EXPECT_TRUE(e.temporary());
        EXPECT_STREQ(e.what(),
                     "The sign-in server localhost answered temporarily_unavailable: AADSTS90033: "
                     "A transient error has occurred. Please try again.; it may work again later. "
                     "The sign-in for outage@tenant.test stays stored; the next attempt uses it.");
    }
    EXPECT_EQ(status.size(), oauth::OAuthClient::kAttempts - 1);
    EXPECT_EQ(tokenRequests(kRefreshGrant).size(), oauth::OAuthClient::kAttempts);
    EXPECT_TRUE(mail::hasStoredSignIn(OAuthProvider::Microsoft, account));

    identity_->control({});
    EXPECT_FALSE(mail::accessToken(OAuthProvider::Microsoft, account, true).isEmpty());
}

// RFC 8628, 3.5: a failing or unreachable server is polled less often and polling goes on;
// slow_down adds five seconds to the interval for good.
TEST_F(TokenFaultsTest, DeviceCodePollingRidesOutFaultsAndSlowsDownWhenAsked) {
    struct Case {
        const char* name;
        QJsonArray faults;
        double leastGapAfterFirst;  // seconds from the first faulted poll to the next
        const char* shown;
    };
    const Case cases[] = {
        {"failing and unreachable",
         {"temporarily_unavailable", "cut"},
         2,
         "answered temporarily_unavailable"},
        {"slow_down", {"slow_down"}, 6, "every 6 s from now on"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString account = "poll@tenant.test";
        identity_->control(
            {{"account", account}, {"faults", QJsonObject{{kDeviceGrant, c.faults}}}});
        const int before = int(tokenRequests(kDeviceGrant).size());
        QStringList status;
        mail::signInWithDeviceCode(
            OAuthProvider::Microsoft, account, [](const oauth::DeviceCodePrompt&) {},
            [&](const QString& line) { status << line; });
        EXPECT_TRUE(anyContains(status, c.shown)) << status.join('\n').toStdString();
        EXPECT_TRUE(mail::hasStoredSignIn(OAuthProvider::Microsoft, account));
        const QList<QJsonObject> polls = tokenRequests(kDeviceGrant).mid(before);
        ASSERT_GE(polls.size(), c.faults.size() + 2);  // the faults, one pending, the grant
        EXPECT_EQ(polls[0]["fault"].toString(), c.faults[0].toString());
        EXPECT_GE(polls[1]["time"].toDouble() - polls[0]["time"].toDouble(), c.leastGapAfterFirst);
    }
}

// A code nobody enters: polling stops when the code's time is up, and nothing is kept.
TEST_F(TokenFaultsTest, DeviceCodeThatExpiresEndsTheSignIn) {
    identity_->control({{"device_expires_in", 3}, {"device_never_approved", true}});
    try {
        mail::signInWithDeviceCode(OAuthProvider::Microsoft, "late@tenant.test",
                                   [](const oauth::DeviceCodePrompt&) {});
        FAIL() << "signed in with a code nobody entered";
    } catch (const oauth::SignInError& e) {
        EXPECT_STREQ(e.what(), "The sign-in code expired before it was used.");
    }
    EXPECT_FALSE(mail::hasStoredSignIn(OAuthProvider::Microsoft, "late@tenant.test"));
    EXPECT_GE(tokenRequests(kDeviceGrant).size(), 1);
}

}  // namespace
