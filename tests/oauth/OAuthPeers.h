#pragma once

#include "SmtpPeers.h"
#include "platform/oauth/OAuthClient.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace oauthtest {

// Why the keyring of the private session bus cannot be used, or empty when it can.
QString keyringMissing();

// An identity server and an aiosmtpd peer (implicit TLS) that accepts the access tokens it
// issues, and the program's OAuth settings (user scope) pointing at that server for both
// providers, client ID "test-client".
class OAuthPeers {
public:
    // Whether the program is told of the test authority (as a company's proxy authority would
    // be), or must find it in the system's store like any public root.
    enum class Trust { TestAuthority, SystemStoreOnly };

    // False with `error` set when a peer did not start.
    bool start(QString* error, Trust trust = Trust::TestAuthority);

    // The test's browser: follows the sign-in address to the program's loopback listener.
    // With `strangersFirst` it first plays other local programs at the listener (see
    // test_browser.py); strangers() then tells what they got.
    oauth::OAuthClient::BrowserLauncher browser(bool strangersFirst = false);

    // The status and text of the page the listener showed the browser last (waits for it).
    QJsonObject lastPage() const;
    QJsonObject strangers() const;
    // The plain browser as a command line, the address to follow to be put last.
    QStringList browserCommand() const;

    std::unique_ptr<testpeers::AiosmtpdPeer> smtp;
    std::unique_ptr<testpeers::IdentityServer> identity;
    QList<QUrl> opened;  // every address given to browser()

private:
    QString ca_;
    QTemporaryDir records_;
};

}  // namespace oauthtest
