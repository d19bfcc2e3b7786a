#include "mail/ComposeDraft.h"

#include "mail/ShownTexts.h"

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

// Drafts and mailing files written before formatted bodies and Reply-To read as plain-text
// mailings without a Reply-To; the version stays, so that the forms read alike.
constexpr int kFormatVersion = 1;

std::optional<ComposeDraft> decoded(const QByteArray& bytes) {
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject()) return std::nullopt;
    return DraftFromJson(document.object());
}

std::string failure(const QString& what, const char* step) {
    return what.toStdString() + ": " + step + ": " + std::strerror(errno);
}

void writeAll(int fd, const QByteArray& bytes, const QString& what) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw DraftError(failure(what, "write"));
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

QString draftWhat(const QString& path) {
    return Shown(QT_TRANSLATE_NOOP("mail", "the draft %1 cannot be kept")).arg(path);
}

}  // namespace

QJsonObject DraftToJson(const ComposeDraft& draft) {
    QJsonObject object;
    object[QStringLiteral("version")] = kFormatVersion;
    object[QStringLiteral("saved")] = draft.savedAt.toUTC().toString(Qt::ISODateWithMs);
    object[QStringLiteral("subject")] = draft.subject;
    object[QStringLiteral("body")] = draft.body;
    object[QStringLiteral("formatted")] = draft.formatted;
    object[QStringLiteral("markdown")] = draft.markdown;
    object[QStringLiteral("attachments")] = QJsonArray::fromStringList(draft.attachments);
    object[QStringLiteral("replyTo")] = draft.replyTo;
    object[QStringLiteral("pace")] = draft.pacePerMinute;
    return object;
}

// A file with "markdown" but without "formatted" was written when a Markdown body alone
// made a mailing formatted, and still reads so.
std::optional<ComposeDraft> DraftFromJson(const QJsonObject& object) {
    if (object.value(QStringLiteral("version")).toInt() != kFormatVersion) return std::nullopt;
    ComposeDraft draft;
    draft.savedAt =
        QDateTime::fromString(object.value(QStringLiteral("saved")).toString(), Qt::ISODateWithMs)
            .toLocalTime();
    draft.subject = object.value(QStringLiteral("subject")).toString();
    draft.body = object.value(QStringLiteral("body")).toString();
    draft.markdown = object.value(QStringLiteral("markdown")).toString();
    draft.formatted = object.value(QStringLiteral("formatted")).toBool(!draft.markdown.isEmpty());
    for (const QJsonValue& path : object.value(QStringLiteral("attachments")).toArray())
        draft.attachments.append(path.toString());
    draft.replyTo = object.value(QStringLiteral("replyTo")).toString();
    draft.pacePerMinute = object.value(QStringLiteral("pace")).toInt();
    if (!draft.savedAt.isValid()) return std::nullopt;
    return draft;
}

void ReplaceFile(const QString& path, const QByteArray& bytes, const QString& what) {
    const QString folder = QFileInfo(path).absolutePath();
    QByteArray temporary = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // 0600 whatever the umask
    if (fd < 0) throw DraftError(failure(what, "create"));
    try {
        writeAll(fd, bytes, what);
        if (::fsync(fd) != 0) throw DraftError(failure(what, "sync"));
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.constData());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        const DraftError error(failure(what, "rename"));
        ::unlink(temporary.constData());
        throw error;
    }
    syncFolder(folder);
}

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
    if (!MakePrivateFolder(QFileInfo(path_).absolutePath())) {
        errno = EACCES;
        throw DraftError(failure(draftWhat(path_), "its folder cannot be made"));
    }
    ReplaceFile(path_, QJsonDocument(DraftToJson(draft)).toJson(QJsonDocument::Compact),
                draftWhat(path_));
}

void DraftStore::clear() {
    if (::unlink(QFile::encodeName(path_).constData()) == 0)
        syncFolder(QFileInfo(path_).absolutePath());
}

}  // namespace mail
