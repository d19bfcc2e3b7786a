#include "platform/oauth/TokenFile.h"
#include "platform/oauth/OAuthTexts.h"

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

QString lastSystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// `pattern` (English, as a run may keep it) with %1, %2, ... filled in one pass.
template <typename... Values>
std::string said(const char* pattern, const Values&... values) {
    return QString::fromLatin1(pattern).arg(values...).toStdString();
}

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
        throw TokenFileError(said(kFolderNotMade, folder, lastSystemError()));
    struct stat st {};
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw TokenFileError(said(kFolderNoFolder, folder));
    if (st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        throw TokenFileError(said(kFolderNotPrivate, folder, QString::number(st.st_uid),
                                  QString::fromStdString(octal(st.st_mode))));
}

// Holds the folder's lock from reading the file to putting its new version in place.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : fd_(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0)
            throw TokenFileError(said(kFolderNotLocked, folder, lastSystemError()));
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
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) throw TokenFileError(said(kFileIsLink, path));
        throw TokenFileError(said(kFileNotRead, path, lastSystemError()));
    }
    struct stat st {};
    std::string refusal;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        refusal = said(kFileNotRegular, path);
    } else if (st.st_uid != ::geteuid()) {
        refusal = said(kFileOfAnother, path, QString::number(st.st_uid));
    } else if ((st.st_mode & 077) != 0) {
        refusal = said(kFileNotPrivate, path, QString::fromStdString(octal(st.st_mode)));
    } else if (st.st_size > kMaxFileBytes) {
        refusal = said(kFileTooLarge, path);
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
    if (!document.isObject()) throw TokenFileError(said(kFileDamaged, path));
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
        if (n <= 0) throw TokenFileError(lastSystemError().toStdString());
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
    if (fd < 0) throw TokenFileError(said(kFileNotWritten, path, lastSystemError()));
    try {
        writeAll(fd, QJsonDocument(QJsonObject{{QLatin1String("tokens"), entries}}).toJson());
        if (::fsync(fd) != 0) throw TokenFileError(lastSystemError().toStdString());
        if (::close(fd) != 0) throw TokenFileError(lastSystemError().toStdString());
        if (::rename(temporary.constData(), native(path).constData()) != 0)
            throw TokenFileError(lastSystemError().toStdString());
    } catch (const TokenFileError& e) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw TokenFileError(said(kFileNotWritten, path, QString::fromUtf8(e.what())));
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
        throw TokenFileError(said(kFileNotWrittenIn, folder, lastSystemError()));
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
        throw TokenFileError(said(kFileNotRemoved, path_, lastSystemError()));
    }
    return true;
}

}  // namespace oauth
