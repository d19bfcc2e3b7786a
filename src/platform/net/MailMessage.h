#pragma once

#include "platform/net/AttachmentCache.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace net {

// One e-mail: sender, recipient lists, subject, and either no parts (an empty text/plain
// body) or an ordered list of attachment and text parts under a multipart content type.
// Written as RFC 5322 text with MIME: Date, Message-ID and MIME-Version are added, header
// words and parameters are encoded by GMime (RFC 2047, RFC 2231), text goes as UTF-8 in
// 7bit or quoted-printable, attachments in Base64, and no line is longer than 998 octets.
// Attachment files are read when the message is written; the encoded parts of small ones are
// kept per process and reused while the file's path, size and modification time stay the
// same (see AttachmentCache).
// A picture that an HTML text shows in its place, by its Content-ID (without angle brackets).
struct InlinePicture {
    QString path;
    QString contentId;
};

class MailMessage {
public:
    enum class PartKind { Attachment, Text };

    MailMessage();
    ~MailMessage();
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    // Headers, recipient lists, sender, subject, content type and parts all emptied.
    void clear();

    // The message's own content type when it has parts, e.g. "Multipart/Mixed".
    // Empty means multipart/mixed.
    void setContentType(const QString& type);
    QString contentType() const;
    void setSubject(const QString& subject);
    QString subject() const;
    void setFromAddress(const QString& address);
    QString fromAddress() const;
    void setFromName(const QString& name);
    QString fromName() const;
    // Where replies go, when not to the sender: one mailbox; an empty address writes no
    // Reply-To header.
    void setReplyTo(const QString& address, const QString& name);
    QString replyToAddress() const;
    // The Message-ID to send, without angle brackets; empty (the default): a fresh one each
    // time the message is written.
    void setMessageId(const QString& id);
    QString messageId() const;

    void removeAllParts();
    // An attachment part for the file at `path`: file name = last path component, content
    // type from the file. The file is read when the message is written.
    void addAttachment(const QString& path);
    // A text part, e.g. ("text/plain", body). Line breaks may be CR LF, LF or a bare CR.
    void addTextPart(const QString& contentType, const QString& body);
    // A formatted body: a multipart/alternative part with `plainText` as its text/plain part
    // and `html` as its text/html part; with pictures, the HTML goes in a multipart/related
    // part, followed by one inline part per picture, which the HTML shows as "cid:" + its
    // Content-ID. The picture files are read when the message is written. When it is the
    // message's only part, the message itself is that multipart/alternative entity.
    void addFormattedPart(const QString& plainText, const QString& html,
                          const std::vector<InlinePicture>& pictures);

    // Replaces the To list by the addresses found in `text`: a comma- or semicolon-separated
    // list of "address" or "Display Name <address>" items; empty items are skipped.
    void setRecipients(const QString& text);
    QStringList to() const;
    QStringList cc() const;
    QStringList bcc() const;
    void setCc(const QStringList& addresses);
    void setBcc(const QStringList& addresses);

    // Throws SmtpError(Message) when the message cannot be sent safely as it stands: a line
    // break in an address, the subject, the sender's name or an attachment's file name, or a
    // sender, Reply-To or recipient address that envelopeAddressFault() refuses.
    void validate() const;

    // The message ready to be written: header lines and text parts rendered, attachments
    // found in the cache or opened. Large attachment files are encoded only while the text is
    // written, so that they never sit encoded in memory.
    class Text {
    public:
        using Sink = std::function<void(std::string_view)>;
        // Hands the text to `sink` in order, in pieces of about a megabyte at most. Throws
        // SmtpError(Message) when an attachment can no longer be read; the text handed out
        // so far is then incomplete.
        void writeTo(const Sink& sink) const;
        // The id of the Message-ID header, without its angle brackets.
        const std::string& messageId() const { return messageId_; }

    private:
        friend class MailMessage;
        std::vector<std::variant<std::string, AttachmentPart>> segments_;
        std::string messageId_;
    };

    // The message text, every line ended by CR LF; with `smtpData` as the DATA section of an
    // SMTP transaction (dot-stuffed, closed by "."). `beforePart` is told of each part as it
    // is prepared (a message without parts counts as one text part; a formatted body as its
    // two text parts and its pictures as attachments). Fails with
    // SmtpError(Message) when the message is unsafe (see validate()) or an attachment cannot
    // be read.
    Text prepare(bool smtpData, const std::function<void(PartKind)>& beforePart = {}) const;
    // The whole text at once (for a file or a check; the send path writes prepare()'s text).
    std::string render(const std::function<void(PartKind)>& beforePart = {}) const;

private:
    std::string freshBoundary() const;

    struct Data;
    std::unique_ptr<Data> d;
};

}  // namespace net
