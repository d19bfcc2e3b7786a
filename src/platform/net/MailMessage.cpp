#include "platform/net/MailMessage.h"

#include "platform/net/AttachmentCache.h"
#include "platform/net/GObjectRef.h"
#include "platform/net/LocalHostName.h"
#include "platform/net/RecipientText.h"
#include "platform/net/SmtpError.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include "platform/net/GMime.h"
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
    std::vector<Part> parts;
    QStringList to;
    QStringList cc;
    QStringList bcc;
};

namespace {

QString normalisedLineEnds(const QString& text) {
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) ||
           text.contains(QChar(0));
}

void refuseLineBreak(const QString& what, const QString& value) {
    if (!hasLineBreak(value)) return;
    throw SmtpError(SmtpError::Kind::Message,
                    QStringLiteral("The message was not sent: %1 contains a line break").arg(what).toStdString());
}

QString fileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

GMimeContentType* parsedContentType(const QString& text, const char* fallback) {
    const QByteArray utf8 = (text.trimmed().isEmpty() ? QString::fromLatin1(fallback) : text).toUtf8();
    GMimeContentType* type = g_mime_content_type_parse(nullptr, utf8.constData());
    return type ? type : g_mime_content_type_parse(nullptr, fallback);
}

// A UTF-8 text part whose transfer encoding keeps it 7-bit with lines of at most 998 octets.
GMimeObject* newTextPart(const QString& contentType, const QString& body) {
    GMimeTextPart* part = g_mime_text_part_new();
    GObjectRef<GMimeContentType> type(parsedContentType(contentType, "text/plain"));
    g_mime_object_set_content_type(GMIME_OBJECT(part), type.get());
    g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", "utf-8");
    const QByteArray utf8 = body.toUtf8();
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(utf8.constData(), static_cast<size_t>(utf8.size())));
    GObjectRef<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part), wrapper.get());
    g_mime_part_set_content_encoding(
        GMIME_PART(part), g_mime_part_get_best_content_encoding(GMIME_PART(part), GMIME_ENCODING_CONSTRAINT_7BIT));
    return GMIME_OBJECT(part);
}

GMimeObject* newAttachmentPart(const QString& path) {
    const std::string& base64 = AttachmentCache::encoded(path);
    static const QMimeDatabase mimeDatabase;
    const QString mimeName = mimeDatabase.mimeTypeForFile(path).name();

    GMimePart* part = g_mime_part_new();
    GObjectRef<GMimeContentType> type(parsedContentType(mimeName, "application/octet-stream"));
    g_mime_object_set_content_type(GMIME_OBJECT(part), type.get());
    g_mime_object_set_disposition(GMIME_OBJECT(part), GMIME_DISPOSITION_ATTACHMENT);
    g_mime_part_set_filename(part, fileNameOf(path).toUtf8().constData());

    // The content is handed over already encoded, in the part's own transfer encoding, so
    // that writing the part copies it rather than encoding it again.
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(base64.data(), base64.size()));
    GObjectRef<GMimeDataWrapper> wrapper(
        g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_BASE64));
    g_mime_part_set_content(part, wrapper.get());
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

void addMailboxes(GMimeMessage* message, GMimeAddressType type, const QStringList& addresses) {
    InternetAddressList* list = g_mime_message_get_addresses(message, type);
    for (const QString& address : addresses) {
        GObjectRef<InternetAddress> mailbox(internet_address_mailbox_new(nullptr, address.toUtf8().constData()));
        internet_address_list_add(list, mailbox.get());
    }
}

}  // namespace

MailMessage::MailMessage() : d(std::make_unique<Data>()) { ensureGMimeInitialised(); }

MailMessage::~MailMessage() = default;

void MailMessage::clear() { *d = Data{}; }

void MailMessage::setContentType(const QString& type) { d->contentType = type; }
QString MailMessage::contentType() const { return d->contentType; }
void MailMessage::setSubject(const QString& subject) { d->subject = subject; }
QString MailMessage::subject() const { return d->subject; }
void MailMessage::setFromAddress(const QString& address) { d->fromAddress = address; }
QString MailMessage::fromAddress() const { return d->fromAddress; }
void MailMessage::setFromName(const QString& name) { d->fromName = name; }
QString MailMessage::fromName() const { return d->fromName; }

void MailMessage::removeAllParts() { d->parts.clear(); }

void MailMessage::addAttachment(const QString& path) {
    d->parts.push_back(Data::Part{PartKind::Attachment, path, {}, {}});
}

void MailMessage::addTextPart(const QString& contentType, const QString& body) {
    d->parts.push_back(Data::Part{PartKind::Text, {}, contentType, normalisedLineEnds(body)});
}

int MailMessage::partCount() const { return static_cast<int>(d->parts.size()); }
MailMessage::PartKind MailMessage::partKind(int index) const { return d->parts.at(index).kind; }

void MailMessage::setRecipients(const QString& text) { d->to = addressesInRecipientText(text); }
QStringList MailMessage::to() const { return d->to; }
QStringList MailMessage::cc() const { return d->cc; }
QStringList MailMessage::bcc() const { return d->bcc; }
void MailMessage::setCc(const QStringList& addresses) { d->cc = addresses; }
void MailMessage::setBcc(const QStringList& addresses) { d->bcc = addresses; }

void MailMessage::validate() const {
    refuseLineBreak(QStringLiteral("the sender's address"), d->fromAddress);
    refuseLineBreak(QStringLiteral("the sender's name"), d->fromName);
    refuseLineBreak(QStringLiteral("the subject"), d->subject);
    refuseLineBreak(QStringLiteral("the content type"), d->contentType);
    for (const QStringList* list : {&d->to, &d->cc, &d->bcc}) {
        for (const QString& address : *list) refuseLineBreak(QStringLiteral("a recipient's address"), address);
    }
    for (const Data::Part& part : d->parts) {
        if (part.kind == PartKind::Attachment) {
            refuseLineBreak(QStringLiteral("an attachment's file name"), fileNameOf(part.path));
        } else {
            refuseLineBreak(QStringLiteral("a text part's content type"), part.contentType);
        }
    }
}

std::string MailMessage::render(const std::function<void(PartKind)>& beforePart) const {
    validate();
    auto announce = [&](PartKind kind) {
        if (beforePart) beforePart(kind);
    };

    GObjectRef<GMimeMessage> message(g_mime_message_new(TRUE));
    GMimeMessage* m = message.get();
    {
        GObjectRef<InternetAddress> from(internet_address_mailbox_new(
            d->fromName.isEmpty() ? nullptr : d->fromName.toUtf8().constData(), d->fromAddress.toUtf8().constData()));
        internet_address_list_add(g_mime_message_get_from(m), from.get());
    }
    addMailboxes(m, GMIME_ADDRESS_TYPE_TO, d->to);
    addMailboxes(m, GMIME_ADDRESS_TYPE_CC, d->cc);
    g_mime_message_set_subject(m, d->subject.toUtf8().constData(), "utf-8");
    GDateTime* now = g_date_time_new_now_local();
    g_mime_message_set_date(m, now);
    g_date_time_unref(now);
    char* messageId = g_mime_utils_generate_message_id(localHostName().c_str());
    g_mime_message_set_message_id(m, messageId);
    g_free(messageId);

    if (d->parts.empty()) {
        announce(PartKind::Text);
        GObjectRef<GMimeObject> text(newTextPart(QStringLiteral("text/plain"), QString()));
        g_mime_message_set_mime_part(m, text.get());
    } else {
        GObjectRef<GMimeMultipart> multipart(g_mime_multipart_new());
        GObjectRef<GMimeContentType> type(parsedContentType(d->contentType, "multipart/mixed"));
        g_mime_object_set_content_type(GMIME_OBJECT(multipart.get()), type.get());
        g_mime_multipart_set_boundary(multipart.get(), nullptr);
        for (const Data::Part& part : d->parts) {
            announce(part.kind);
            GObjectRef<GMimeObject> child(part.kind == PartKind::Attachment ? newAttachmentPart(part.path)
                                                                            : newTextPart(part.contentType, part.body));
            g_mime_multipart_add(multipart.get(), child.get());
        }
        g_mime_message_set_mime_part(m, GMIME_OBJECT(multipart.get()));
    }

    GObjectRef<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(m), nullptr, out.get());
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

}  // namespace net
