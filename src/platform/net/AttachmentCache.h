#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QFile;

namespace net {

// The MIME part of one attachment file as a message holds it until it is written. Layout:
//   Content-Type: <type from the file>; name=<file name>
//   [Content-ID: <id>, for a picture shown in the text]
//   Content-Disposition: attachment (inline, for such a picture); filename=<file name>
//   Content-Transfer-Encoding: base64
//   <empty line>
//   <Base64 lines of 76 characters>
// every line ended by CR LF (no line begins with ".", so it needs no dot-stuffing).
// A small file's part comes encoded from the cache; a large file is held open and encoded
// chunk by chunk while it is written, so that it never sits encoded in memory.
class AttachmentPart {
public:
    using Sink = std::function<void(std::string_view)>;

    // Hands the part to `sink` in order, in pieces of about a megabyte at most for a large
    // file. Throws SmtpError(Message) when the file can no longer be read.
    void writeTo(const Sink& sink) const;

private:
    friend class AttachmentCache;

    std::shared_ptr<const std::string> encoded_;  // a small file's whole part
    std::string header_;                          // a large file's header lines ...
    QString path_;
    std::shared_ptr<QFile> file_;  // ... and the file, opened when the part was made
};

// Keeps the encoded parts of small attachment files while the file's path, size and
// modification time stay the same, so that a run that attaches the same file to every
// message reads and encodes it once.
class AttachmentCache {
public:
    // Files larger than this are streamed from disk for every message instead.
    static constexpr long long kLargestCachedFile = 4LL * 1024 * 1024;

    // The part for the file at `path`. Throws SmtpError(Message) when the file cannot be read.
    static AttachmentPart part(const QString& path);
    // The same for a picture that an HTML text shows as "cid:<contentId>": the part carries
    // "Content-ID: <contentId>" and goes inline ("Content-Disposition: inline; filename=...").
    static AttachmentPart inlinePart(const QString& path, const QString& contentId);

    // Drops every entry (tests and memory pressure).
    static void clear();

private:
    static AttachmentPart partWithId(const QString& path, const QString& contentId);
};

}  // namespace net
