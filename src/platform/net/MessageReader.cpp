#include "platform/net/MessageReader.h"

#include "platform/net/GObjectRef.h"

namespace net {
namespace {

QString textOf(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QByteArray bytesOf(GMimeStream* stream) {
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return QByteArray(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
}

QByteArray decodedContent(GMimePart* part) {
    GObjectRef<GMimeStream> stream(g_mime_stream_mem_new());
    if (GMimeDataWrapper* content = g_mime_part_get_content(part))
        g_mime_data_wrapper_write_to_stream(content, stream.get());
    return bytesOf(stream.get());
}

class PartCollector {
public:
    explicit PartCollector(ReadMessage& message) : message_(message) {}

    void visit(GMimeObject* object) {
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
                visit(g_mime_multipart_get_part(multipart, i));
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            attachedMessage(GMIME_MESSAGE_PART(object));
        } else if (GMIME_IS_PART(object)) {
            leaf(object);
        }
    }

private:
    // A message forwarded as an attachment stays one file.
    void attachedMessage(GMimeMessagePart* part) {
        GMimeMessage* inner = g_mime_message_part_get_message(part);
        if (!inner) return;
        GObjectRef<GMimeStream> stream(g_mime_stream_mem_new());
        g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, stream.get());
        message_.parts.push_back({QStringLiteral("message.eml"),
                                  {},
                                  QStringLiteral("message/rfc822"),
                                  bytesOf(stream.get())});
    }

    void leaf(GMimeObject* object) {
        GMimePart* part = GMIME_PART(object);
        GMimeContentType* type = g_mime_object_get_content_type(object);
        const QString fileName = textOf(g_mime_part_get_filename(part));
        const bool attachment = g_mime_part_is_attachment(part) || !fileName.isEmpty();
        if (!attachment && GMIME_IS_TEXT_PART(object)) {
            QString* body = g_mime_content_type_is_type(type, "text", "plain")  ? &message_.text
                            : g_mime_content_type_is_type(type, "text", "html") ? &message_.html
                                                                                : nullptr;
            if (body && body->isEmpty()) {
                char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
                *body = textOf(text).replace(QLatin1String("\r\n"), QLatin1String("\n"));
                g_free(text);
                return;
            }
        }
        char* mimeType = g_mime_content_type_get_mime_type(type);
        message_.parts.push_back({fileName, textOf(g_mime_object_get_content_id(object)),
                                  textOf(mimeType), decodedContent(part)});
        g_free(mimeType);
    }

    ReadMessage& message_;
};

}  // namespace

std::optional<ReadMessage> readMessage(const QByteArray& bytes, QString& why) {
    ensureGMimeInitialised();
    GObjectRef<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(bytes.constData(), std::size_t(bytes.size())));
    GObjectRef<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    GObjectRef<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    GMimeObject* body = message ? g_mime_message_get_mime_part(message.get()) : nullptr;
    const bool headed = message && g_mime_header_list_get_count(g_mime_object_get_header_list(
                                       GMIME_OBJECT(message.get()))) > 0;
    if (!headed || !body) {
        why = QStringLiteral("it is not an e-mail message");
        return std::nullopt;
    }
    ReadMessage read;
    read.subject = textOf(g_mime_message_get_subject(message.get()));
    if (InternetAddressList* replyTo = g_mime_message_get_reply_to(message.get())) {
        char* text = internet_address_list_to_string(replyTo, nullptr, FALSE);
        read.replyTo = textOf(text);
        g_free(text);
    }
    PartCollector(read).visit(body);
    return read;
}

}  // namespace net
