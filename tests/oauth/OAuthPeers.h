#pragma once

#include "SmtpPeers.h"
#include "platform/oauth/OAuthClient.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <memory>

namespace oauthtest {

// Why the keyring of the private session bus cannot be used, or empty when it can.
QString keyringMissing();

// An identity server and an aiosmtpd peer (implicit TLS) that accepts the access tokens it
// issues, both trusted through the test authority, and the program's OAuth settings (user
// scope) pointing at that server for both providers, client ID "test-client".
class OAuthPeers {
public:
    // False with `error` set when a peer did not start.
    bool start(QString* error);

    // The test's browser: follows the sign-in address to the program's loopback listener.
    oauth::OAuthClient::BrowserLauncher browser();
    // The same browser as a command line, the address to follow last.
    QStringList browserCommand() const;

    std::unique_ptr<testpeers::AiosmtpdPeer> smtp;
    std::unique_ptr<testpeers::IdentityServer> identity;
    QList<QUrl> opened;  // every address given to browser()

private:
    QString ca_;
};

}  // namespace oauthtest
