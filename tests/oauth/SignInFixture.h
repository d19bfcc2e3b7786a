#pragma once

#include "OAuthPeers.h"
#include "mail/OAuthAccounts.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace oauthtest {

// The peers, and the keyring of the private session bus.
class SignInTest : public ::testing::Test {
protected:
    void SetUp() override;
    // Starts the peers; the trust system-store tests enter their store before that.
    void startPeers(OAuthPeers::Trust trust);

    oauth::OAuthClient::BrowserLauncher browser() { return peers_.browser(); }

    // One test message through the session as the windows set it up; a new connection each
    // time. Its status lines go to `status` when given.
    void sendOne(const QString& type, const QString& account, QStringList* status = nullptr);

    bool started_ = false;
    OAuthPeers peers_;
    testpeers::AiosmtpdPeer* smtp_ = nullptr;
    testpeers::IdentityServer* identity_ = nullptr;
};

// The keyring's name for a provider's items.
QString keyringName(mail::OAuthProvider provider);

}  // namespace oauthtest
