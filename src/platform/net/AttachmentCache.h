#pragma once

#include <QString>
#include <memory>
#include <string>

namespace net {

// The MIME part of an attachment file, read and encoded once and kept while the file's path,
// size and modification time stay the same, so that a run that attaches the same file to
// every message reads and encodes it once. Layout of a part:
//   Content-Type: <type from the file>; name=<file name>
//   Content-Disposition: attachment; filename=<file name>
//   Content-Transfer-Encoding: base64
//   <empty line>
//   <Base64 lines of 76 characters>
// every line ended by CR LF (no line begins with ".", so it needs no dot-stuffing).
class AttachmentCache {
public:
    // The part for the file at `path`; it stays valid for its holder even when the cache
    // drops it. Throws SmtpError(Message) when the file cannot be read.
    static std::shared_ptr<const std::string> part(const QString& path);

    // Drops every entry (tests and memory pressure).
    static void clear();
};

}  // namespace net
