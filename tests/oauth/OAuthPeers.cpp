#include "OAuthPeers.h"

#include "PeerProcess.h"
#include "TestPki.h"
#include "platform/net/SmtpClient.h"
#include "platform/oauth/DesktopKeyring.h"

#include <QProcess>
#include <QSettings>

namespace oauthtest {

QString keyringMissing() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return "no session bus: run under tests/oauth/with-test-keyring.sh";
    try {
        oauth::DesktopKeyring::refreshToken(QStringLiteral("probe"), QStringLiteral("probe"));
    } catch (const oauth::KeyringError& e) {
        return QStringLiteral("no Secret Service answers on the session bus: ") + e.what();
    }
    return {};
}

bool OAuthPeers::start(QString* error) {
    const testpeers::TestPki& pki = testpeers::TestPki::get(error);
    if (pki.caCertificate.isEmpty()) return false;
    ca_ = pki.caCertificate;
    static const bool trusted = [this] {
        oauth::OAuthClient::addTrustedCaFile(ca_);
        net::SmtpClient::addTrustedCaFile(ca_);
        return true;
    }();
    (void)trusted;
    smtp = std::make_unique<testpeers::AiosmtpdPeer>(testpeers::AiosmtpdPeer::Tls::Implicit);
    if (!smtp->start(error)) return false;
    identity = std::make_unique<testpeers::IdentityServer>(smtp->tokensFile());
    if (!identity->start(error)) return false;

    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly");
    for (const char* provider : {"Microsoft", "Google"}) {
        const QString prefix = QStringLiteral("OAuth/") + provider;
        settings.setValue(prefix + "ClientId", "test-client");
        settings.setValue(prefix + "AuthorizeUrl", identity->url("/authorize"));
        settings.setValue(prefix + "TokenUrl", identity->url("/token"));
    }
    settings.setValue("OAuth/MicrosoftDeviceUrl", identity->url("/devicecode"));
    settings.setValue("OAuth/GoogleClientSecret", "not-so-secret");
    return true;
}

QStringList OAuthPeers::browserCommand() const {
    return {"/usr/bin/python3", testpeers::peerScript("test_browser.py"), ca_};
}

oauth::OAuthClient::BrowserLauncher OAuthPeers::browser() {
    return [this](const QUrl& url) {
        opened << url;
        QStringList command = browserCommand();
        return QProcess::startDetached(command.takeFirst(),
                                       command << url.toString(QUrl::FullyEncoded));
    };
}

}  // namespace oauthtest
