#include "platform/oauth/TokenFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>
#include <utility>

namespace oauth {
namespace {

constexpr qint64 kMaxFileBytes = 1024 * 1024;

QByteArray native(const QString& path) { return QFile::encodeName(path); }

std::string lastSystemError() { return std::strerror(errno); }

std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

// The folder of the file, made private (0700) when this user makes it. A folder of another
// user, or one others may write to (and so swap the file in), is refused.
void makeFolder(const QString& folder) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(native(folder).constData(), 0700) != 0 && errno != EEXIST)
        throw TokenFileError("The folder " + folder.toStdString() +
                             " for the sign-in file cannot be made: " + lastSystemError());
    struct stat st {};
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw TokenFileError("The folder " + folder.toStdString() +
                             " for the sign-in file is not a folder. Remove what stands there.");
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        throw TokenFileError("The folder " + folder.toStdString() +
                             " of the sign-in file may be changed by other users (owner " +
                             std::to_string(st.st_uid) + ", mode " + octal(st.st_mode) +
                             "). Make it your own and private: chmod 700 " + folder.toStdString());
}

// Holds the folder's lock from reading the file to putting its new version in place.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : fd_(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw TokenFileError("The folder " + folder.toStdString() +
                                 " of the sign-in file cannot be locked: " + lastSystemError());
    }
    ~FolderLock() { ::close(fd_); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// The file's bytes, or none when there is no file. Opened without following a link, and
// checked on the open file, so that what is checked is what is read.
std::optional<QByteArray> readPrivate(const QString& path) {
    const std::string name = path.toStdString();
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP)
            throw TokenFileError("The sign-in file " + name +
                                 " is a symbolic link; it is not followed. Remove the link and "
                                 "sign in again.");
        throw TokenFileError("The sign-in file " + name + " cannot be read: " + lastSystemError());
    }
    struct stat st {};
    std::string refusal;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal =
            "The sign-in file " + name + " is not a regular file. Remove it and sign in again.";
    } else if (st.st_uid != ::geteuid()) {
        refusal = "The sign-in file " + name + " belongs to another user (uid " +
                  std::to_string(st.st_uid) + "). Remove it and sign in again as yourself.";
    } else if ((st.st_mode & 077) != 0) {
        refusal = "The sign-in file " + name + " may be read or changed by other users (mode " +
                  octal(st.st_mode) + "). Make it private with chmod 600 " + name +
                  ", or remove it and sign in again.";
    } else if (st.st_size > kMaxFileBytes) {
        refusal =
            "The sign-in file " + name + " is too large to be one. Remove it and sign in again.";
    }
    if (!refusal.empty()) {
        ::close(fd);
        throw TokenFileError(refusal);
    }
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    return file.readAll();
}

QJsonArray entriesIn(const QString& path, const std::optional<QByteArray>& bytes) {
    if (!bytes) return {};
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        throw TokenFileError("The sign-in file " + path.toStdString() +
                             " is damaged. Remove it and sign in again.");
    return document.object().value(QLatin1String("tokens")).toArray();
}

bool isFor(const QJsonValue& entry, const QString& provider, const QString& account) {
    const QJsonObject object = entry.toObject();
    return object.value(QLatin1String("provider")).toString() == provider &&
           object.value(QLatin1String("account")).toString() == account;
}

void writeAll(int fd, const QByteArray& bytes) {
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw TokenFileError(lastSystemError());
        written += n;
    }
}

// A new file, private from its first byte, synced and then renamed over the old one; the
// folder is synced too, so that the rename outlives a power cut. New files left by a writer
// killed before its rename are removed: under the lock no other writer is at work.
void replacePrivate(const QString& path, const QJsonArray& entries, const FolderLock& folder) {
    const QFileInfo info(path);
    QDir dir = info.absoluteDir();
    for (const QString& stale :
         dir.entryList({info.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden))
        dir.remove(stale);
    QByteArray temporary = native(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // mode 0600
    if (fd < 0)
        throw TokenFileError("The sign-in file " + path.toStdString() +
                             " cannot be written: " + lastSystemError());
    try {
        writeAll(fd, QJsonDocument(QJsonObject{{QLatin1String("tokens"), entries}}).toJson());
        if (::fsync(fd) != 0) throw TokenFileError(lastSystemError());
        if (::close(fd) != 0) throw TokenFileError(lastSystemError());
        if (::rename(temporary.constData(), native(path).constData()) != 0)
            throw TokenFileError(lastSystemError());
    } catch (const TokenFileError& e) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw TokenFileError("The sign-in file " + path.toStdString() +
                             " cannot be written: " + e.what());
    }
    ::fsync(folder.fd());
}

}  // namespace

TokenFile::TokenFile(QString path) : path_(std::move(path)) {}

QString TokenFile::defaultPath() {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tessaly/sign-in-tokens.json");
}

void TokenFile::checkUsable() const {
    const QString folder = QFileInfo(path_).absolutePath();
    makeFolder(folder);
    if (::access(native(folder).constData(), W_OK) != 0)
        throw TokenFileError("The sign-in file cannot be written in " + folder.toStdString() +
                             ": " + lastSystemError());
    entriesIn(path_, readPrivate(path_));
}

std::optional<QString> TokenFile::refreshToken(const QString& provider,
                                               const QString& account) const {
    for (const QJsonValue& entry : entriesIn(path_, readPrivate(path_))) {
        if (isFor(entry, provider, account))
            return entry.toObject().value(QLatin1String("refresh_token")).toString();
    }
    return std::nullopt;
}

void TokenFile::storeRefreshToken(const QString& provider, const QString& account,
                                  const QString& token) {
    const QString folder = QFileInfo(path_).absolutePath();
    makeFolder(folder);
    const FolderLock lock(folder);
    QJsonArray entries;
    for (const QJsonValue& entry : entriesIn(path_, readPrivate(path_)))
        if (!isFor(entry, provider, account)) entries.append(entry);
    entries.append(QJsonObject{{QLatin1String("provider"), provider},
                               {QLatin1String("account"), account},
                               {QLatin1String("refresh_token"), token}});
    replacePrivate(path_, entries, lock);
}

bool TokenFile::forgetRefreshToken(const QString& provider, const QString& account) {
    const QString folder = QFileInfo(path_).absolutePath();
    if (!QFileInfo(folder).isDir()) return false;
    const FolderLock lock(folder);
    QJsonArray kept;
    const QJsonArray entries = entriesIn(path_, readPrivate(path_));
    for (const QJsonValue& entry : entries)
        if (!isFor(entry, provider, account)) kept.append(entry);
    if (kept.size() == entries.size()) return false;
    if (!kept.isEmpty()) {
        replacePrivate(path_, kept, lock);
    } else if (::unlink(native(path_).constData()) != 0) {
        throw TokenFileError("The sign-in file " + path_.toStdString() +
                             " cannot be removed: " + lastSystemError());
    }
    return true;
}

}  // namespace oauth
