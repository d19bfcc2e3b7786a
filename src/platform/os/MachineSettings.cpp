#include "platform/os/MachineSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryFile>
#include <optional>

namespace os {
namespace {

const QString kFileName = QStringLiteral("ORVESSA.ini");

// The settings are parsed by QSettings, but never on the real file: QSettings keeps one
// process-wide copy of each file it opened, and a write that failed stays in that copy,
// pending, so that every later QSettings on the same file reports an error or the unwritten
// value. A private copy of the file's bytes, new for each call, keeps what is read equal to
// what the file holds.
class PrivateCopy {
public:
    explicit PrivateCopy(const QByteArray& content) {
        opened_ = copy_.open() && copy_.write(content) == content.size() && copy_.flush();
        copy_.close();
    }
    bool opened() const { return opened_; }
    QString path() const { return copy_.fileName(); }
    QByteArray content() {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryFile copy_;
    bool opened_ = false;
};

// The bytes of `path`: empty for a file that is not there, nothing when it cannot be read.
std::optional<QByteArray> contentOf(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

// The value `name` of the settings file at `path` when it holds it as a plain string.
std::optional<QString> plainString(const QString& path, const QString& name) {
    if (!QFileInfo(path).isReadable()) {
        return std::nullopt;
    }
    const std::optional<QByteArray> content = contentOf(path);
    if (!content) {
        return std::nullopt;
    }
    PrivateCopy copy(*content);
    if (!copy.opened()) {
        return std::nullopt;
    }
    QSettings settings(copy.path(), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return std::nullopt;
    }
    const QVariant value = settings.value(name);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// Whether the settings file at `path` holds a value `name`, of whatever type.
bool holds(const QString& path, const QString& name) {
    const std::optional<QByteArray> content = contentOf(path);
    if (!content || content->isEmpty()) {
        return false;
    }
    PrivateCopy copy(*content);
    return copy.opened() && QSettings(copy.path(), QSettings::IniFormat).contains(name);
}

// Sets `name` to `value` in the settings file at `path`, keeping its other values. Written
// whole and in place of the old file; a file that the administrator made writable in a
// folder the user cannot write is written directly. False, with the file unchanged, when it
// cannot be read or written.
bool writeValue(const QString& path, const QString& name, const QString& value) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::optional<QByteArray> content = contentOf(path);
    if (!content) {
        return false;  // rewriting a file it cannot read would lose its other values
    }
    PrivateCopy copy(*content);
    if (!copy.opened()) {
        return false;
    }
    {
        QSettings settings(copy.path(), QSettings::IniFormat);
        settings.setValue(name, value);
        settings.sync();
        if (settings.status() != QSettings::NoError) {
            return false;
        }
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray written = copy.content();
    return file.write(written) == written.size() && file.commit();
}

}  // namespace

QString MachineSettings::fileName() {
    // The XDG rule for machine-wide configuration: the first entry of XDG_CONFIG_DIRS,
    // /etc/xdg when it is unset or empty. Read on every call (not cached as QSettings does),
    // so that the place follows the environment of the moment.
    QString first = qEnvironmentVariable("XDG_CONFIG_DIRS").section(QLatin1Char(':'), 0, 0);
    if (first.isEmpty()) {
        first = QStringLiteral("/etc/xdg");
    }
    return QDir(first).filePath(kFileName);
}

QString MachineSettings::userFileName() {
    // The XDG rule for a user's configuration: XDG_CONFIG_HOME when it is an absolute path,
    // otherwise ~/.config.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(folder)) {
        folder = QDir::homePath() + QStringLiteral("/.config");
    }
    return QDir(folder).filePath(kFileName);
}

QString MachineSettings::readString(const QString& name) {
    if (const std::optional<QString> own = plainString(userFileName(), name)) {
        return *own;
    }
    return plainString(fileName(), name).value_or(QString());
}

MachineSettings::Kept MachineSettings::keepString(const QString& name, const QString& value) {
    const QString own = userFileName();
    if (holds(own, name)) {
        // The user's own value is read first: the machine's would never be seen.
        return writeValue(own, name, value) ? Kept::ForUser : Kept::Nowhere;
    }
    if (writeValue(fileName(), name, value)) {
        return Kept::ForMachine;
    }
    return writeValue(own, name, value) ? Kept::ForUserInstead : Kept::Nowhere;
}

}  // namespace os
