#include "platform/net/MailMessage.h"

#include "platform/net/AttachmentCache.h"
#include "platform/net/GMime.h"
#include "platform/net/GObjectRef.h"
#include "platform/net/MimeHeaders.h"
#include "platform/net/RecipientText.h"
#include "platform/net/SmtpData.h"
#include "platform/net/SmtpError.h"

#include <QFileInfo>
#include <optional>
#include <vector>

namespace net {

struct MailMessage::Data {
    struct Part {
        PartKind kind;
        QString path;         // attachments
        QString contentType;  // text parts
        QString body;         // text parts, LF line ends
    };

    QString contentType;
    QString subject;
    QString fromAddress;
    QString fromName;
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
                    QStringLiteral("The message was not sent: %1 contains a line break")
                        .arg(what)
                        .toStdString());
}

// A line break is refused first with its own words (it would start a command of its own).
void refuseUnsafeAddress(const QString& what, const QString& address) {
    refuseLineBreak(what, address);
    const QString fault = envelopeAddressFault(address);
    if (fault.isEmpty()) return;
    throw SmtpError(SmtpError::Kind::Message, QStringLiteral("The message was not sent: %1 '%2' %3")
                                                  .arg(what, address, fault)
                                                  .toStdString());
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

void MailMessage::removeAllParts() { d->parts.clear(); }

void MailMessage::addAttachment(const QString& path) {
    d->parts.push_back(Data::Part{PartKind::Attachment, path, {}, {}});
}

void MailMessage::addTextPart(const QString& contentType, const QString& body) {
    d->parts.push_back(Data::Part{PartKind::Text, {}, contentType, normalisedLineEnds(body)});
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
        refuseUnsafeAddress(QStringLiteral("the sender's address"), d->fromAddress);
    refuseLineBreak(QStringLiteral("the sender's name"), d->fromName);
    refuseLineBreak(QStringLiteral("the subject"), d->subject);
    refuseLineBreak(QStringLiteral("the Message-ID"), d->messageId);
    refuseLineBreak(QStringLiteral("the content type"), d->contentType);
    for (const QStringList* list : {&d->to, &d->cc, &d->bcc}) {
        for (const QString& address : *list)
            refuseUnsafeAddress(QStringLiteral("a recipient's address"), address);
    }
    for (const Data::Part& part : d->parts) {
        if (part.kind == PartKind::Attachment) {
            refuseLineBreak(QStringLiteral("an attachment's file name"), fileNameOf(part.path));
        } else {
            refuseLineBreak(QStringLiteral("a text part's content type"), part.contentType);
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

// Layout: the message's header lines, then either one text body or, for a multipart message,
// each part after a "--boundary" line and a closing "--boundary--" line. Every part ends
// with a line end, which is the one the next boundary line starts with.
MailMessage::Text MailMessage::prepare(bool smtpData,
                                       const std::function<void(PartKind)>& beforePart) const {
    validate();
    auto announce = [&](PartKind kind) {
        if (beforePart) beforePart(kind);
    };
    if (!d->fromHeader) d->fromHeader = mailboxHeader("From", d->fromName, d->fromAddress);
    if (!d->subjectHeader) d->subjectHeader = textHeader("Subject", d->subject);

    // Attachments are found in the cache or opened first, so that a file that cannot be read
    // fails the message before anything is written.
    std::vector<AttachmentPart> attachmentParts;
    for (const Data::Part& part : d->parts) {
        if (part.kind == PartKind::Attachment)
            attachmentParts.push_back(AttachmentCache::part(part.path));
    }
    Text text;
    std::string out;
    out.reserve(4096);
    out += dateHeader();
    out += *d->fromHeader;
    out += *d->subjectHeader;
    if (!d->to.isEmpty()) out += addressListHeader("To", d->to);
    if (!d->cc.isEmpty()) out += addressListHeader("Cc", d->cc);
    const std::string id = d->messageId.isEmpty() ? newMessageId() : d->messageId.toStdString();
    text.messageId_ = id;
    out += messageIdHeader(id);
    out += "MIME-Version: 1.0\r\n";

    if (d->parts.empty()) {
        announce(PartKind::Text);
        appendTextPart(out, QStringLiteral("text/plain"), QString(), smtpData, false);
    } else {
        const std::string boundary = newBoundary();
        out += contentTypeHeader(d->contentType, "multipart/mixed",
                                 {{"boundary", QString::fromStdString(boundary)}});
        out += "\r\n";
        auto attachment = attachmentParts.begin();
        for (const Data::Part& part : d->parts) {
            announce(part.kind);
            out += "--" + boundary + "\r\n";
            if (part.kind == PartKind::Attachment) {
                text.segments_.emplace_back(std::move(out));
                text.segments_.emplace_back(std::move(*attachment++));
                out = std::string();
                out.reserve(4096);
            } else {
                appendTextPart(out, part.contentType, part.body, smtpData, true);
            }
        }
        out += "--" + boundary + "--\r\n";
    }
    if (smtpData) out += ".\r\n";
    text.segments_.emplace_back(std::move(out));
    return text;
}

}  // namespace net
