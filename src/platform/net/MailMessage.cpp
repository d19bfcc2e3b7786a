#include "platform/net/MailMessage.h"

#include "platform/net/AttachmentCache.h"
#include "platform/net/GMime.h"
#include "platform/net/GObjectRef.h"
#include "platform/net/MimeHeaders.h"
#include "platform/net/NetTexts.h"
#include "platform/net/RecipientText.h"
#include "platform/net/SmtpData.h"
#include "platform/net/SmtpError.h"

#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <vector>

namespace net {

struct MailMessage::Data {
    struct Part {
        PartKind kind;
        QString path;         // attachments
        QString contentType;  // text parts
        QString body;         // text parts and a formatted body's plain text, LF line ends
        bool formatted = false;
        QString html;  // a formatted body's HTML, LF line ends
        std::vector<InlinePicture> pictures;
    };

    QString contentType;
    QString subject;
    QString fromAddress;
    QString fromName;
    QString replyToAddress;
    QString replyToName;
    QString messageId;
    std::vector<Part> parts;
    QStringList to;
    QStringList cc;
    QStringList bcc;

    // Header lines that stay the same from message to message, made on first use.
    mutable std::optional<std::string> fromHeader;
    mutable std::optional<std::string> subjectHeader;
};

namespace {

constexpr std::size_t kMaxLineOctets = 998;

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

void refuseLineBreak(const QString& what, const QString& value) {
    if (!hasLineBreak(value)) return;
    throw SmtpError(SmtpError::Kind::Message,
                    QString::fromLatin1(kLineBreakIn).arg(what).toStdString());
}

// A line break is refused first with its own words (it would start a command of its own).
void refuseUnsafeAddress(const QString& what, const QString& address) {
    refuseLineBreak(what, address);
    const QString fault = envelopeAddressFault(address);
    if (fault.isEmpty()) return;
    throw SmtpError(SmtpError::Kind::Message,
                    QString::fromLatin1(kUnsafeAddress).arg(what, address, fault).toStdString());
}

QString normalisedLineEnds(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// True when `text` may go as it is: ASCII only, no NUL, no line longer than the limit.
bool fitsSevenBit(const QByteArray& text) {
    std::size_t lineLength = 0;
    for (const char c : text) {
        const auto octet = static_cast<unsigned char>(c);
        if (octet == '\n') {
            lineLength = 0;
            continue;
        }
        if (octet == 0 || octet > 127 || ++lineLength > kMaxLineOctets) return false;
    }
    return true;
}

std::string quotedPrintable(const QByteArray& text) {
    std::string out(static_cast<std::size_t>(text.size()) * 3 + text.size() / 24 + 16, '\0');
    int state = -1;
    guint32 save = 0;
    const std::size_t n = g_mime_encoding_quoted_encode_close(
        reinterpret_cast<const unsigned char*>(text.constData()),
        static_cast<std::size_t>(text.size()), reinterpret_cast<unsigned char*>(out.data()), &state,
        &save);
    out.resize(n);
    return out;
}

// A UTF-8 text part: headers, empty line, body (7bit when it can, else quoted-printable).
// Inside a multipart message the line end before the next boundary belongs to the boundary,
// so a body that ends with a line end gets one more.
void appendTextPart(std::string& out, const QString& contentType, const QString& body,
                    bool dotStuff, bool insideMultipart) {
    const QByteArray utf8 = body.toUtf8();
    const bool plain = fitsSevenBit(utf8);
    // Every message of a run has the same text content type: keep its header line.
    thread_local QString lastType;
    thread_local std::string lastHeader;
    if (lastHeader.empty() || lastType != contentType) {
        lastHeader =
            contentTypeHeader(contentType, "text/plain", {{"charset", QStringLiteral("utf-8")}});
        lastType = contentType;
    }
    out += lastHeader;
    out += plain ? "Content-Transfer-Encoding: 7bit\r\n\r\n"
                 : "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    const std::string encoded = plain ? utf8.toStdString() : quotedPrintable(utf8);
    appendCrLfLines(out, encoded, dotStuff);
    if (insideMultipart && !encoded.empty() && encoded.back() == '\n') out += "\r\n";
}

}  // namespace

MailMessage::MailMessage() : d(std::make_unique<Data>()) { ensureGMimeInitialised(); }

MailMessage::~MailMessage() = default;

void MailMessage::clear() { *d = Data{}; }

void MailMessage::setContentType(const QString& type) { d->contentType = type; }
QString MailMessage::contentType() const { return d->contentType; }

void MailMessage::setSubject(const QString& subject) {
    if (subject == d->subject) return;  // each client's message sets it: keep its header line
    d->subject = subject;
    d->subjectHeader.reset();
}
QString MailMessage::subject() const { return d->subject; }

void MailMessage::setMessageId(const QString& id) { d->messageId = id; }
QString MailMessage::messageId() const { return d->messageId; }

void MailMessage::setFromAddress(const QString& address) {
    d->fromAddress = address;
    d->fromHeader.reset();
}
QString MailMessage::fromAddress() const { return d->fromAddress; }

void MailMessage::setFromName(const QString& name) {
    d->fromName = name;
    d->fromHeader.reset();
}
QString MailMessage::fromName() const { return d->fromName; }

void MailMessage::setReplyTo(const QString& address, const QString& name) {
    d->replyToAddress = address;
    d->replyToName = name;
}
QString MailMessage::replyToAddress() const { return d->replyToAddress; }

void MailMessage::removeAllParts() { d->parts.clear(); }

void MailMessage::addAttachment(const QString& path) {
    d->parts.push_back(Data::Part{PartKind::Attachment, path, {}, {}, false, {}, {}});
}

void MailMessage::addTextPart(const QString& contentType, const QString& body) {
    d->parts.push_back(
        Data::Part{PartKind::Text, {}, contentType, normalisedLineEnds(body), false, {}, {}});
}

void MailMessage::addFormattedPart(const QString& plainText, const QString& html,
                                   const std::vector<InlinePicture>& pictures) {
    d->parts.push_back(Data::Part{PartKind::Text,
                                  {},
                                  QStringLiteral("text/plain"),
                                  normalisedLineEnds(plainText),
                                  true,
                                  normalisedLineEnds(html),
                                  pictures});
}

void MailMessage::setRecipients(const QString& text) { d->to = addressesInRecipientText(text); }
QStringList MailMessage::to() const { return d->to; }
QStringList MailMessage::cc() const { return d->cc; }
QStringList MailMessage::bcc() const { return d->bcc; }
void MailMessage::setCc(const QStringList& addresses) { d->cc = addresses; }
void MailMessage::setBcc(const QStringList& addresses) { d->bcc = addresses; }

void MailMessage::validate() const {
    // An empty sender is the null reverse path ("MAIL FROM:<>").
    if (!d->fromAddress.isEmpty())
        refuseUnsafeAddress(QString::fromLatin1(kSenderAddress), d->fromAddress);
    refuseLineBreak(QString::fromLatin1(kSenderName), d->fromName);
    if (!d->replyToAddress.isEmpty())
        refuseUnsafeAddress(QString::fromLatin1(kReplyToAddress), d->replyToAddress);
    refuseLineBreak(QString::fromLatin1(kReplyToName), d->replyToName);
    refuseLineBreak(QString::fromLatin1(kSubject), d->subject);
    refuseLineBreak(QString::fromLatin1(kMessageId), d->messageId);
    refuseLineBreak(QString::fromLatin1(kContentType), d->contentType);
    for (const QStringList* list : {&d->to, &d->cc, &d->bcc}) {
        for (const QString& address : *list)
            refuseUnsafeAddress(QString::fromLatin1(kRecipientAddress), address);
    }
    for (const Data::Part& part : d->parts) {
        if (part.kind == PartKind::Attachment) {
            refuseLineBreak(QString::fromLatin1(kAttachmentName), fileNameOf(part.path));
        } else {
            refuseLineBreak(QString::fromLatin1(kTextPartType), part.contentType);
        }
        for (const InlinePicture& picture : part.pictures) {
            refuseLineBreak(QString::fromLatin1(kPictureName), fileNameOf(picture.path));
            refuseLineBreak(QString::fromLatin1(kPictureId), picture.contentId);
        }
    }
}

void MailMessage::Text::writeTo(const Sink& sink) const {
    for (const auto& segment : segments_) {
        if (const auto* text = std::get_if<std::string>(&segment)) {
            sink(*text);
        } else {
            std::get<AttachmentPart>(segment).writeTo(sink);
        }
    }
}

std::string MailMessage::render(const std::function<void(PartKind)>& beforePart) const {
    std::string text;
    prepare(false, beforePart).writeTo([&text](std::string_view piece) { text += piece; });
    return text;
}

namespace {

// Writes a message's text into the segments of a MailMessage::Text: header and text parts as
// strings, attachment and picture parts as they come from the cache.
class EntityWriter {
public:
    EntityWriter(std::vector<std::variant<std::string, AttachmentPart>>& segments, bool smtpData,
                 std::vector<AttachmentPart> files)
        : segments_(segments), smtpData_(smtpData), files_(std::move(files)) {
        out.reserve(4096);
    }

    std::string out;

    // The next of the files found before writing began, in part order.
    void nextFile() {
        segments_.emplace_back(std::move(out));
        segments_.emplace_back(std::move(files_[nextFile_++]));
        out = std::string();
        out.reserve(4096);
    }

    void textPart(const QString& contentType, const QString& body) {
        appendTextPart(out, contentType, body, smtpData_, true);
    }

    void finish() { segments_.emplace_back(std::move(out)); }

private:
    std::vector<std::variant<std::string, AttachmentPart>>& segments_;
    bool smtpData_;
    std::vector<AttachmentPart> files_;
    std::size_t nextFile_ = 0;
};

}  // namespace

// A boundary that no text of the message holds, so that no text, whatever a client's values
// put in it, can end a part early. The boundaries are random, so the first one almost always
// fits; the count of tries is bounded all the same.
std::string MailMessage::freshBoundary() const {
    for (int tries = 0; tries < 16; ++tries) {
        const std::string boundary = newBoundary();
        const QString text = QString::fromLatin1(boundary);
        const bool held = std::any_of(d->parts.begin(), d->parts.end(), [&](const Data::Part& p) {
            return p.body.contains(text) || p.html.contains(text);
        });
        if (!held) return boundary;
    }
    throw SmtpError(SmtpError::Kind::Message, keptWords(kNoBoundary));
}

// Layout: the message's header lines, then either one text body or, for a multipart message,
// each part after a "--boundary" line and a closing "--boundary--" line. Every part ends
// with a line end, which is the one the next boundary line starts with. A formatted body is
// a multipart/alternative entity of its own (the message itself when it is the only part):
// the plain text, then the HTML, or a multipart/related entity of the HTML and its pictures.
MailMessage::Text MailMessage::prepare(bool smtpData,
                                       const std::function<void(PartKind)>& beforePart) const {
    validate();
    auto announce = [&](PartKind kind) {
        if (beforePart) beforePart(kind);
    };
    if (!d->fromHeader) d->fromHeader = mailboxHeader("From", d->fromName, d->fromAddress);
    if (!d->subjectHeader) d->subjectHeader = textHeader("Subject", d->subject);

    // Attachments and pictures are found in the cache or opened first, so that a file that
    // cannot be read fails the message before anything is written.
    std::vector<AttachmentPart> files;
    for (const Data::Part& part : d->parts) {
        if (part.kind == PartKind::Attachment) files.push_back(AttachmentCache::part(part.path));
        for (const InlinePicture& picture : part.pictures)
            files.push_back(AttachmentCache::inlinePart(picture.path, picture.contentId));
    }
    Text text;
    EntityWriter w(text.segments_, smtpData, std::move(files));
    w.out += dateHeader();
    w.out += *d->fromHeader;
    if (!d->replyToAddress.isEmpty())
        w.out += mailboxHeader("Reply-To", d->replyToName, d->replyToAddress);
    w.out += *d->subjectHeader;
    if (!d->to.isEmpty()) w.out += addressListHeader("To", d->to);
    if (!d->cc.isEmpty()) w.out += addressListHeader("Cc", d->cc);
    const std::string id = d->messageId.isEmpty() ? newMessageId() : d->messageId.toStdString();
    text.messageId_ = id;
    w.out += messageIdHeader(id);
    w.out += "MIME-Version: 1.0\r\n";

    const auto formattedEntity = [&](const Data::Part& part) {
        const std::string alternative = freshBoundary();
        w.out += contentTypeHeader(QStringLiteral("multipart/alternative"), "multipart/alternative",
                                   {{"boundary", QString::fromStdString(alternative)}});
        w.out += "\r\n--" + alternative + "\r\n";
        announce(PartKind::Text);
        w.textPart(QStringLiteral("text/plain"), part.body);
        w.out += "--" + alternative + "\r\n";
        if (part.pictures.empty()) {
            announce(PartKind::Text);
            w.textPart(QStringLiteral("text/html"), part.html);
        } else {
            const std::string related = freshBoundary();
            w.out += contentTypeHeader(QStringLiteral("multipart/related"), "multipart/related",
                                       {{"type", QStringLiteral("text/html")},
                                        {"boundary", QString::fromStdString(related)}});
            w.out += "\r\n--" + related + "\r\n";
            announce(PartKind::Text);
            w.textPart(QStringLiteral("text/html"), part.html);
            for (std::size_t i = 0; i < part.pictures.size(); ++i) {
                announce(PartKind::Attachment);
                w.out += "--" + related + "\r\n";
                w.nextFile();
            }
            w.out += "--" + related + "--\r\n";
        }
        w.out += "--" + alternative + "--\r\n";
    };

    if (d->parts.empty()) {
        announce(PartKind::Text);
        appendTextPart(w.out, QStringLiteral("text/plain"), QString(), smtpData, false);
    } else if (d->parts.size() == 1 && d->parts.front().formatted) {
        formattedEntity(d->parts.front());
    } else {
        const std::string boundary = freshBoundary();
        w.out += contentTypeHeader(d->contentType, "multipart/mixed",
                                   {{"boundary", QString::fromStdString(boundary)}});
        w.out += "\r\n";
        for (const Data::Part& part : d->parts) {
            w.out += "--" + boundary + "\r\n";
            if (part.formatted) {
                formattedEntity(part);
            } else if (part.kind == PartKind::Attachment) {
                announce(part.kind);
                w.nextFile();
            } else {
                announce(part.kind);
                w.textPart(part.contentType, part.body);
            }
        }
        w.out += "--" + boundary + "--\r\n";
    }
    if (smtpData) w.out += ".\r\n";
    w.finish();
    return text;
}

}  // namespace net
