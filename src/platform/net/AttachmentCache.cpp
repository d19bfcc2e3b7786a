#include "platform/net/AttachmentCache.h"

#include "platform/net/GMime.h"
#include "platform/net/MimeHeaders.h"
#include "platform/net/NetTexts.h"
#include "platform/net/SmtpError.h"

#include <sys/stat.h>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <list>

namespace net {
namespace {

// Entries beyond this total are dropped, oldest first; the newest entry always stays.
constexpr std::size_t kCacheBudgetBytes = 256u * 1024u * 1024u;
// 768 KiB of file become 1 MiB of Base64, before line ends.
constexpr qint64 kReadChunk = 768 * 1024;

struct Entry {
    QString path;
    QString contentId;  // a picture shown in the text; empty for an attachment
    qint64 size = 0;
    qint64 modifiedMs = 0;
    std::shared_ptr<const std::string> part;
};

std::list<Entry>& entries() {
    static std::list<Entry> list;  // newest first
    return list;
}

[[noreturn]] void failToRead(const QString& path, const QString& reason) {
    throw SmtpError(SmtpError::Kind::Message, keptWords(kAttachmentUnreadable, {path, reason}));
}

// The file is shared because copies of an AttachmentPart use the same QFile and thus the same read
// position.
std::shared_ptr<QFile> openedFile(const QString& path) {
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) failToRead(path, file->errorString());
    return file;
}

// GMime's Base64 lines end with LF; a part's lines end with CR LF.
void appendWithCrLf(std::string& out, const unsigned char* text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        if (text[i] == '\n') out.push_back('\r');
        out.push_back(static_cast<char>(text[i]));
    }
}

// Reads `file` from its start and hands its Base64 lines to `sink`, a chunk at a time.
void encodeFile(QFile& file, const QString& path, const AttachmentPart::Sink& sink) {
    // An earlier write of the same part leaves the position at the end, so each run has to rewind.
    if (!file.seek(0)) failToRead(path, file.errorString());
    std::string chunk(kReadChunk, '\0');
    // Base64 grows 3 to 4 and adds a line end every 76 characters.
    std::string encoded(static_cast<std::size_t>(kReadChunk) * 4 / 3 + kReadChunk / 57 + 16, '\0');
    std::string out;
    out.reserve(encoded.size() + encoded.size() / 76 + 2);
    auto* outBuf = reinterpret_cast<unsigned char*>(encoded.data());
    // These carry unfinished Base64 groups and the line position from one chunk to the next;
    // resetting them inside the loop would break the encoding at chunk borders.
    int state = 0;
    guint32 save = 0;
    bool endsWithLineEnd = true;
    for (;;) {
        const qint64 got = file.read(chunk.data(), kReadChunk);
        if (got < 0) failToRead(path, file.errorString());
        auto* in = reinterpret_cast<const unsigned char*>(chunk.data());
        // A read of 0 bytes is the end of the file; the close call then flushes what the last step
        // held back.
        const std::size_t n =
            got > 0 ? g_mime_encoding_base64_encode_step(in, static_cast<std::size_t>(got), outBuf,
                                                         &state, &save)
                    : g_mime_encoding_base64_encode_close(in, 0, outBuf, &state, &save);
        out.clear();
        appendWithCrLf(out, outBuf, n);
        // When a call yields no text, the answer from the previous chunk still stands. The flag
        // starts as true, so empty output gets no line end.
        if (n > 0) endsWithLineEnd = outBuf[n - 1] == '\n';
        if (got == 0 && !endsWithLineEnd) out += "\r\n";
        if (!out.empty()) sink(out);
        if (got == 0) return;
    }
}

// A picture the text shows gets its Content-ID and goes inline.
std::string headerOfPart(const QFileInfo& info, const QString& contentId) {
    static const QMimeDatabase mimeDatabase;
    const QString fileName = info.fileName();
    std::string header = contentTypeHeader(mimeDatabase.mimeTypeForFile(info).name(),
                                           "application/octet-stream", {{"name", fileName}});
    if (!contentId.isEmpty()) header += contentIdHeader(contentId);
    header += dispositionHeader(contentId.isEmpty() ? Disposition::Attachment : Disposition::Inline,
                                fileName);
    header += "Content-Transfer-Encoding: base64\r\n\r\n";
    return header;
}

std::string wholePart(const QString& path, const QString& contentId, const QFileInfo& info) {
    std::string part = headerOfPart(info, contentId);
    part.reserve(part.size() + static_cast<std::size_t>(info.size() / 57 * 78 + 80));
    encodeFile(*openedFile(path), path, [&part](std::string_view piece) { part += piece; });
    return part;
}

void trimToBudget() {
    auto& list = entries();
    std::size_t total = 0;
    for (auto it = list.begin(); it != list.end();) {
        // The sizes of dropped entries stay in the total, so once the budget is passed everything
        // further back goes too. A 4 MiB file takes about 5.5 MiB encoded, so some 46 of them fit.
        total += it->part->size();
        if (it != list.begin() && total > kCacheBudgetBytes) {
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<const std::string> cachedPart(const QString& path, const QString& contentId,
                                              qint64 size, qint64 modifiedMs) {
    auto& list = entries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->path != path || it->contentId != contentId) continue;
        if (it->size == size && it->modifiedMs == modifiedMs) {
            list.splice(list.begin(), list, it);
            return list.front().part;
        }
        list.erase(it);
        break;
    }
    list.push_front(
        Entry{path, contentId, size, modifiedMs,
              std::make_shared<const std::string>(wholePart(path, contentId, QFileInfo(path)))});
    trimToBudget();
    return list.front().part;
}

}  // namespace

void AttachmentPart::writeTo(const Sink& sink) const {
    if (encoded_) {
        sink(*encoded_);
        return;
    }
    sink(header_);
    encodeFile(*file_, path_, sink);
}

AttachmentPart AttachmentCache::part(const QString& path) { return partWithId(path, {}); }

AttachmentPart AttachmentCache::inlinePart(const QString& path, const QString& contentId) {
    return partWithId(path, contentId);
}

AttachmentPart AttachmentCache::partWithId(const QString& path, const QString& contentId) {
    // One stat() per use: the run asks for the same file once per message.
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        failToRead(path, QStringLiteral("the file does not exist"));
    }
    const qint64 size = status.st_size;
    const qint64 modifiedMs =
        static_cast<qint64>(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;

    AttachmentPart part;
    if (size <= kLargestCachedFile) {
        part.encoded_ = cachedPart(path, contentId, size, modifiedMs);
    } else {
        part.header_ = headerOfPart(QFileInfo(path), contentId);
        part.path_ = path;
        part.file_ = openedFile(path);
    }
    return part;
}

void AttachmentCache::clear() { entries().clear(); }

}  // namespace net
