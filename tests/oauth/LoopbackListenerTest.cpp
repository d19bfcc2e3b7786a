// The loopback listener of a browser sign-in, met by other local programs while it waits.
#include "SignInFixture.h"
#include "mail/OAuthAccounts.h"
#include "platform/oauth/LoopbackListener.h"

namespace {

using mail::OAuthProvider;

const QString kNotForThisSignIn = QStringLiteral(
    "This page is not for this sign-in: it does not carry the sign-in's own mark. If you are "
    "signing in to Tessaly, finish the sign-in in the browser window Tessaly opened.");

class LoopbackListenerTest : public oauthtest::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        if (IsSkipped()) return;
        startPeers(oauthtest::OAuthPeers::Trust::TestAuthority);
    }
};

// Forged redirects, an oversized request, a crowd and a silent connection reach the listener
// before the real redirect: each is answered or dropped, none ends the sign-in, and the real
// one then signs in.
TEST_F(LoopbackListenerTest, StrangersAreTurnedAwayAndTheRealRedirectStillSignsIn) {
    const QString account = "waiting@gmail.test";
    mail::signInWithBrowser(OAuthProvider::Google, account, peers_.browser(true));
    EXPECT_TRUE(mail::hasStoredSignIn(OAuthProvider::Google, account));
    EXPECT_TRUE(peers_.lastPage()["text"].toString().startsWith("Sign-in finished"));

    const QJsonObject strangers = peers_.strangers();
    for (const char* forged : {"wrong state", "no state", "error with a wrong state"}) {
        SCOPED_TRACE(forged);
        EXPECT_EQ(strangers[forged]["status"].toString(), "HTTP/1.1 400 Bad Request");
        EXPECT_EQ(strangers[forged]["text"].toString(), kNotForThisSignIn);
    }
    // Answered before it was read whole, the oversized request may see a reset instead.
    const QString tooLarge = strangers["too large"]["status"].toString();
    EXPECT_TRUE(tooLarge == "HTTP/1.1 431 Request Header Fields Too Large" || tooLarge == "reset")
        << tooLarge.toStdString();
    EXPECT_EQ(strangers["crowd dropped"].toInt(), 40 - oauth::LoopbackListener::kMaxConnections);
    const double silentFor = strangers["silent closed after"].toDouble();
    EXPECT_GE(silentFor, oauth::LoopbackListener::kRequestTimeMs / 1000.0 - 0.5);
    EXPECT_LT(silentFor, 15);
}

// A redirect whose state is not the one sent (a stale tab, a forged page) is not taken: the
// sign-in waits on and ends unfinished, and nothing is kept.
TEST_F(LoopbackListenerTest, RedirectWithAnotherStateIsNotTaken) {
    identity_->control({{"wrong_state", true}});
    const oauth::OAuthClient client(mail::oauthEndpoints(OAuthProvider::Google),
                                    mail::oauthRegistration(OAuthProvider::Google));
    try {
        client.signInWithBrowser("stale@gmail.test", peers_.browser(), 3000);
        FAIL() << "took a redirect of another sign-in";
    } catch (const oauth::SignInError& e) {
        EXPECT_STREQ(e.what(), "The sign-in in the browser was not finished in time.");
    }
    EXPECT_EQ(peers_.lastPage()["text"].toString(), kNotForThisSignIn);
    EXPECT_EQ(identity_->grants("authorization_code"), 0);
}

}  // namespace
