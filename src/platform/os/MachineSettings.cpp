#include "platform/os/MachineSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace os {

QString MachineSettings::fileName() {
    // The XDG rule for machine-wide configuration: the first entry of XDG_CONFIG_DIRS,
    // /etc/xdg when it is unset or empty. Read on every call (not cached as QSettings does),
    // so that the place follows the environment of the moment.
    QString first = qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty()) {
        first = QStringLiteral("/etc/xdg");
    }
    return QDir(first).filePath(QStringLiteral("ORVESSA.ini"));
}

QString MachineSettings::readString(const QString& name) {
    const QString path = fileName();
    if (!QFileInfo(path).isReadable()) {
        return {};
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return {};
    }
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString) {
        return {};
    }
    return value.toString();
}

bool MachineSettings::writeString(const QString& name, const QString& value) {
    const QString path = fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(name, value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace os
