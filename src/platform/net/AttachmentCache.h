#pragma once

#include <QString>
#include <string>

namespace net {

// An attachment file read and Base64-encoded once, kept while its path, size and modification
// time stay the same, so that a run that attaches the same file to every message reads and
// encodes it once. The encoded text has LF line ends and lines of 76 characters.
class AttachmentCache {
public:
    // The Base64 text of the file at `path`. Throws SmtpError(Message) when it cannot be read.
    static const std::string& encoded(const QString& path);

    // Drops every entry (tests and memory pressure).
    static void clear();
};

}  // namespace net
