#include "mail/ComposeDraft.h"

#include "mail/StateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstring>

namespace mail {
namespace {

// A draft written before formatted bodies has neither "formatted" nor "markdown" and reads
// as a plain-text one; the version stays, so that the two forms read alike.
constexpr int kFormatVersion = 1;

QByteArray encoded(const ComposeDraft& draft) {
    QJsonObject object;
    object[QStringLiteral("version")] = kFormatVersion;
    object[QStringLiteral("saved")] = draft.savedAt.toUTC().toString(Qt::ISODateWithMs);
    object[QStringLiteral("subject")] = draft.subject;
    object[QStringLiteral("body")] = draft.body;
    object[QStringLiteral("attachments")] = QJsonArray::fromStringList(draft.attachments);
    object[QStringLiteral("pace")] = draft.pacePerMinute;
    object[QStringLiteral("formatted")] = draft.formatted;
    object[QStringLiteral("markdown")] = draft.markdown;
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ComposeDraft> decoded(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    const QJsonObject object = document.object();
    if (!document.isObject() || object.value(QStringLiteral("version")).toInt() != kFormatVersion)
        return std::nullopt;
    ComposeDraft draft;
    draft.savedAt =
        QDateTime::fromString(object.value(QStringLiteral("saved")).toString(), Qt::ISODateWithMs)
            .toLocalTime();
    draft.subject = object.value(QStringLiteral("subject")).toString();
    draft.body = object.value(QStringLiteral("body")).toString();
    for (const QJsonValue& path : object.value(QStringLiteral("attachments")).toArray())
        draft.attachments.append(path.toString());
    draft.pacePerMinute = object.value(QStringLiteral("pace")).toInt();
    draft.formatted = object.value(QStringLiteral("formatted")).toBool();
    draft.markdown = object.value(QStringLiteral("markdown")).toString();
    if (!draft.savedAt.isValid()) return std::nullopt;
    return draft;
}

std::string failure(const QString& path, const char* what) {
    return "the draft " + path.toStdString() + " cannot be kept: " + what + ": " +
           std::strerror(errno);
}

void writeAll(int fd, const QByteArray& bytes, const QString& path) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw DraftError(failure(path, "write"));
        done += n;
    }
}

void syncFolder(const QString& folder) {
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

DraftStore::DraftStore(QString path) : path_(std::move(path)) {}

QString DraftStore::DefaultPath() { return UserStateFolder() + QStringLiteral("/draft.json"); }

std::optional<ComposeDraft> DraftStore::load() const {
    const QByteArray name = QFile::encodeName(path_);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    QByteArray bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly)) bytes = file.readAll();
    }
    ::close(fd);
    return decoded(bytes);
}

void DraftStore::save(ComposeDraft draft) {
    draft.savedAt = QDateTime::currentDateTime();
    const QString folder = QFileInfo(path_).absolutePath();
    if (!MakePrivateFolder(folder)) {
        errno = EACCES;
        throw DraftError(failure(path_, "its folder cannot be made"));
    }
    QByteArray temporary = QFile::encodeName(path_ + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600 whatever the umask
    if (fd < 0) throw DraftError(failure(path_, "create"));
    try {
        writeAll(fd, encoded(draft), path_);
        if (::fsync(fd) != 0) throw DraftError(failure(path_, "sync"));
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    ::close(fd);
    // A symbolic link at the path is replaced, never followed.
    if (::rename(temporary.constData(), QFile::encodeName(path_).constData()) != 0) {
        const DraftError error(failure(path_, "rename"));
        ::unlink(temporary.constData());
        throw error;
    }
    syncFolder(folder);
}

void DraftStore::clear() {
    if (::unlink(QFile::encodeName(path_).constData()) == 0)
        syncFolder(QFileInfo(path_).absolutePath());
}

}  // namespace mail
