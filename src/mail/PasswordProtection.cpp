#include "mail/PasswordProtection.h"

#include "mail/SendLog.h"
#include "mail/ShownTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

namespace mail {

namespace {

const QString kAllowKey = QStringLiteral("Mail/AllowPasswordWithoutEncryption");

QSettings userSettings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                     QStringLiteral("Tessaly"));
}

QStringList rememberedServers() {
    QFile file(startTlsServersPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Adds the server to the file. A file that cannot be written leaves the server unremembered:
// the mail still goes (over TLS), only a later removal of the offer goes unnoticed.
void rememberServer(const QString& server) {
    QStringList servers = rememberedServers();
    if (servers.contains(server)) return;
    servers.append(server);
    const QString path = startTlsServersPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write((servers.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    file.commit();
}

}  // namespace

bool passwordWithoutEncryptionAllowed() { return userSettings().value(kAllowKey, false).toBool(); }

void setPasswordWithoutEncryptionAllowed(bool allowed) {
    QSettings settings = userSettings();
    settings.setValue(kAllowKey, allowed);
    settings.sync();
}

QString startTlsServersPath() {
    return QFileInfo(SendLog::DefaultPath()).absolutePath() + QStringLiteral("/starttls-servers");
}

net::PasswordPolicy passwordPolicy() {
    net::PasswordPolicy policy;
    policy.allowUnencrypted = passwordWithoutEncryptionAllowed();
    policy.offeredStartTlsBefore = [](const QString& server) {
        return rememberedServers().contains(server);
    };
    policy.rememberStartTls = rememberServer;
    policy.unencryptedAdvice =
        Shown(
            QT_TRANSLATE_NOOP(
                "mail",
                "Tick \"This server requires a secure connection\" and give the server's port for "
                "it (often 465), or, to send the password unencrypted all the same, tick \"%1\" in "
                "the Setup window (AllowPasswordWithoutEncryption=true under [Mail] in %2)."))
            .arg(Shown(kAllowUnencryptedPasswordCaption), userSettings().fileName());
    policy.withdrawnAdvice =
        Shown(QT_TRANSLATE_NOOP(
                  "mail",
                  "Send from another network, or tick \"This server requires a secure connection\" "
                  "with the server's secure port. If the server itself no longer offers STARTTLS, "
                  "remove its line from %1."))
            .arg(startTlsServersPath());
    return policy;
}

}  // namespace mail
