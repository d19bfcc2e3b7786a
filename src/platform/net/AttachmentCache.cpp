#include "platform/net/AttachmentCache.h"

#include "platform/net/GMime.h"
#include "platform/net/MimeHeaders.h"
#include "platform/net/SmtpData.h"
#include "platform/net/SmtpError.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <list>
#include <sys/stat.h>

namespace net {
namespace {

// Entries beyond this total are dropped, oldest first; the newest entry always stays.
constexpr std::size_t kCacheBudgetBytes = 256u * 1024u * 1024u;
constexpr qint64 kReadChunk = 1 << 20;

struct Entry {
    QString path;
    qint64 size = 0;
    qint64 modifiedMs = 0;
    std::shared_ptr<const std::string> part;
};

std::list<Entry>& entries() {
    static std::list<Entry> list;  // newest first
    return list;
}

[[noreturn]] void failToRead(const QString& path, const QString& reason) {
    throw SmtpError(SmtpError::Kind::Message,
                    QStringLiteral("The attachment %1 could not be read: %2").arg(path, reason).toStdString());
}

std::string base64OfFile(const QString& path, qint64 expectedSize) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) failToRead(path, file.errorString());

    std::string out;
    out.reserve(static_cast<std::size_t>(expectedSize / 3 * 4 + expectedSize / 57 + 16));
    std::string chunk(kReadChunk, '\0');
    std::string encodedChunk;
    int state = 0;
    guint32 save = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), kReadChunk);
        if (got < 0) failToRead(path, file.errorString());
        // Base64 grows 3 to 4 and adds a line end every 76 characters.
        encodedChunk.resize(static_cast<std::size_t>(got) * 4 / 3 + got / 57 + 16);
        auto* in = reinterpret_cast<const unsigned char*>(chunk.data());
        auto* outBuf = reinterpret_cast<unsigned char*>(encodedChunk.data());
        const std::size_t n = got > 0
            ? g_mime_encoding_base64_encode_step(in, static_cast<std::size_t>(got), outBuf, &state, &save)
            : g_mime_encoding_base64_encode_close(in, 0, outBuf, &state, &save);
        out.append(encodedChunk.data(), n);
        if (got == 0) break;
    }
    return out;
}

void trimToBudget() {
    auto& list = entries();
    std::size_t total = 0;
    for (auto it = list.begin(); it != list.end();) {
        total += it->part->size();
        if (it != list.begin() && total > kCacheBudgetBytes) {
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

std::string partOfFile(const QString& path, const QFileInfo& info) {
    static const QMimeDatabase mimeDatabase;
    const QString fileName = info.fileName();
    std::string part = contentTypeHeader(mimeDatabase.mimeTypeForFile(info).name(), "application/octet-stream",
                                         {{"name", fileName}});
    part += attachmentDispositionHeader(fileName);
    part += "Content-Transfer-Encoding: base64\r\n\r\n";
    const std::string base64 = base64OfFile(path, info.size());
    appendCrLfLines(part, base64, false);
    return part;
}

}  // namespace

std::shared_ptr<const std::string> AttachmentCache::part(const QString& path) {
    // One stat() per use: the run asks for the same file once per message.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        failToRead(path, QStringLiteral("the file does not exist"));
    }
    const qint64 size = status.st_size;
    const qint64 modifiedMs =
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;

    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->path != path) continue;
        if (it->size == size && it->modifiedMs == modifiedMs) {
            list.splice(list.begin(), list, it);
            return list.front().part;
        }
        list.erase(it);
        break;
    }
    list.push_front(Entry{path, size, modifiedMs, std::make_shared<const std::string>(partOfFile(path, QFileInfo(path)))});
    trimToBudget();
    return list.front().part;
}

void AttachmentCache::clear() { entries().clear(); }

}  // namespace net
