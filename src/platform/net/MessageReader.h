#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace net {

// A message file that a mail program wrote (an .eml, RFC 5322 with MIME), as far as a mailing
// can be made of it: its subject, its text, its HTML and its other parts with their contents
// decoded. Read by GMime's parser.
struct ReadMessage {
    struct Part {
        QString fileName;     // as the sender named it (RFC 2231 or RFC 2047 decoded); may be
                              // empty, and may hold anything, "../" included
        QString contentId;    // without angle brackets; empty when none
        QString contentType;  // "image/png"
        QByteArray data;      // decoded from Base64 or quoted-printable
    };
    QString subject;          // decoded
    QString replyTo;          // the Reply-To header's mailboxes, decoded; empty when none
    QString text;             // the first text/plain part that is not an attachment; LF line ends
    QString html;             // the first text/html part that is not an attachment; LF line ends
    std::vector<Part> parts;  // every other leaf part, in the order of the message
};

// The message in `bytes`; nothing, with the reason in `why`, when they hold no message header.
std::optional<ReadMessage> readMessage(const QByteArray& bytes, QString& why);

}  // namespace net
