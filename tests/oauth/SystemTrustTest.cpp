// Trust as a real provider meets it: the test authority is in the system's store only (a
// copy of /etc/ssl/certs with hash links, in a mount namespace of this test's own), and the
// program is told of no authority, or of an unrelated one as a company's proxy would add.
#include "SignInFixture.h"
#include "SystemTrustStore.h"
#include "TestPki.h"
#include "mail/OAuthAccounts.h"

namespace {

using mail::OAuthProvider;

class SystemTrustTest : public oauthtest::SignInTest {
protected:
    void SetUp() override {
        SignInTest::SetUp();
        if (IsSkipped()) return;
        QString why;
        const testpeers::TestPki& pki = testpeers::TestPki::get(&why);
        ASSERT_FALSE(pki.caCertificate.isEmpty()) << why.toStdString();
        if (!testpeers::trustThroughSystemStoreOnly(pki.caCertificate, &why))
            GTEST_SKIP() << why.toStdString();
        startPeers(oauthtest::OAuthPeers::Trust::SystemStoreOnly);
    }
};

TEST_F(SystemTrustTest, SignInRefreshAndSendTrustTheSystemsRootsBesideAnyExtraAuthority) {
    struct Case {
        const char* name;
        bool extraAuthority;
        OAuthProvider provider;
        const char* type;
        const char* account;
    };
    // In this order: the extra authority, once added, stays for the process.
    const Case cases[] = {
        {"no extra authority", false, OAuthProvider::Google, mail::kOAuthGoogleType,
         "roots@gmail.test"},
        {"an unrelated extra authority", true, OAuthProvider::Microsoft, mail::kOAuthMicrosoftType,
         "proxy@tenant.test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.extraAuthority)
            oauth::OAuthClient::addTrustedCaFile(testpeers::TestPki::get().otherCaCertificate);
        mail::signInWithBrowser(c.provider, c.account, browser());
        EXPECT_FALSE(mail::accessToken(c.provider, c.account, true).isEmpty());
        sendOne(c.type, c.account);
        ASSERT_FALSE(smtp_->authAttempts().isEmpty());
        EXPECT_TRUE(smtp_->authAttempts().last()["success"].toBool());
    }
    EXPECT_EQ(smtp_->messageFiles().size(), 2);
}

}  // namespace
