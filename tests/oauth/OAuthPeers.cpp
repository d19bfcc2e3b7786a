#include "OAuthPeers.h"

#include "PeerProcess.h"
#include "TestPki.h"
#include "WaitUntil.h"
#include "platform/net/SmtpClient.h"
#include "platform/oauth/DesktopKeyring.h"

#include <QFile>
#include <QJsonDocument>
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

namespace {

QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

}  // namespace

bool OAuthPeers::start(QString* error, Trust trust) {
    const testpeers::TestPki& pki = testpeers::TestPki::get(error);
    if (pki.caCertificate.isEmpty()) return false;
    ca_ = pki.caCertificate;
    static const bool trusted = [this, trust] {
        if (trust == Trust::SystemStoreOnly) return false;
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

oauth::OAuthClient::BrowserLauncher OAuthPeers::browser(bool strangersFirst) {
    return [this, strangersFirst](const QUrl& url) {
        opened << url;
        QFile::remove(records_.filePath("page.json"));
        QStringList arguments{testpeers::peerScript("test_browser.py"), ca_,
                              url.toString(QUrl::FullyEncoded), "--record",
                              records_.filePath("page.json")};
        if (strangersFirst) arguments << "--strangers" << records_.filePath("strangers.json");
        QProcess process;
        process.setProgram("/usr/bin/python3");
        process.setArguments(arguments);
        process.setStandardErrorFile(records_.filePath("browser.log"), QIODevice::Append);
        return process.startDetached();
    };
}

QJsonObject OAuthPeers::lastPage() const {
    const QString path = records_.filePath("page.json");
    testsupport::waitUntil([&] { return !readJson(path).isEmpty(); }, std::chrono::seconds(20));
    return readJson(path);
}

QJsonObject OAuthPeers::strangers() const { return readJson(records_.filePath("strangers.json")); }

}  // namespace oauthtest
