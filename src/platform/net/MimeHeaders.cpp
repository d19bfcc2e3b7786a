#include "platform/net/MimeHeaders.h"

#include "platform/net/GMime.h"
#include "platform/net/GObjectRef.h"
#include "platform/net/LocalHostName.h"
#include "platform/net/SmtpData.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <random>

namespace net {
namespace {

// Takes a GLib string (header text with LF line ends) and returns it with CR LF line ends.
std::string crLf(char* gtext) {
    std::string out;
    if (gtext) appendCrLfLines(out, gtext, false);
    g_free(gtext);
    return out;
}

std::string crLf(const std::string& text) {
    std::string out;
    appendCrLfLines(out, text, false);
    return out;
}

// "Name:" followed by an encoded value that starts with a blank and ends with LF.
std::string namedValue(const char* name, char* encodedValue) {
    std::string line = name;
    line += ':';
    line += encodedValue ? encodedValue : " \n";
    g_free(encodedValue);
    return crLf(line);
}

std::string randomLetters(int count) {
    static constexpr char kAlphabet[] =
        "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i) letters.push_back(kAlphabet[pick(generator)]);
    return letters;
}

}  // namespace

std::string textHeader(const char* name, const QString& text) {
    ensureGMimeInitialised();
    char* encoded = g_mime_utils_header_encode_text(nullptr, text.toUtf8().constData(), "utf-8");
    char* folded =
        g_mime_utils_header_printf(nullptr, nullptr, "%s: %s", name, encoded ? encoded : "");
    g_free(encoded);
    return crLf(folded);
}

std::string mailboxHeader(const char* name, const QString& displayName, const QString& address) {
    ensureGMimeInitialised();
    GObjectRef<InternetAddressList> list(internet_address_list_new());
    GObjectRef<InternetAddress> mailbox(internet_address_mailbox_new(
        displayName.isEmpty() ? nullptr : displayName.toUtf8().constData(),
        address.toUtf8().constData()));
    internet_address_list_add(list.get(), mailbox.get());
    GString* text = g_string_new(name);
    g_string_append(text, ": ");
    internet_address_list_encode(list.get(), nullptr, text);
    return crLf(g_string_free(text, FALSE));
}

std::string addressListHeader(const char* name, const QStringList& addresses) {
    ensureGMimeInitialised();
    GObjectRef<InternetAddressList> list(internet_address_list_new());
    for (const QString& address : addresses) {
        GObjectRef<InternetAddress> mailbox(
            internet_address_mailbox_new(nullptr, address.toUtf8().constData()));
        internet_address_list_add(list.get(), mailbox.get());
    }
    GString* text = g_string_new(name);
    g_string_append(text, ": ");
    internet_address_list_encode(list.get(), nullptr, text);
    return crLf(g_string_free(text, FALSE));
}

std::string contentTypeHeader(const QString& type, const char* fallback,
                              std::initializer_list<std::pair<const char*, QString>> parameters) {
    ensureGMimeInitialised();
    const QByteArray utf8 = type.trimmed().toUtf8();
    GMimeContentType* parsed =
        utf8.isEmpty() ? nullptr : g_mime_content_type_parse(nullptr, utf8.constData());
    GObjectRef<GMimeContentType> contentType(parsed ? parsed
                                                    : g_mime_content_type_parse(nullptr, fallback));
    for (const auto& [parameter, value] : parameters) {
        g_mime_content_type_set_parameter(contentType.get(), parameter, value.toUtf8().constData());
    }
    return namedValue("Content-Type", g_mime_content_type_encode(contentType.get(), nullptr));
}

std::string dispositionHeader(Disposition disposition, const QString& fileName) {
    ensureGMimeInitialised();
    GObjectRef<GMimeContentDisposition> header(g_mime_content_disposition_new());
    g_mime_content_disposition_set_disposition(header.get(), disposition == Disposition::Inline
                                                                 ? GMIME_DISPOSITION_INLINE
                                                                 : GMIME_DISPOSITION_ATTACHMENT);
    g_mime_content_disposition_set_parameter(header.get(), "filename",
                                             fileName.toUtf8().constData());
    return namedValue("Content-Disposition",
                      g_mime_content_disposition_encode(header.get(), nullptr));
}

std::string contentIdHeader(const QString& id) {
    return "Content-ID: <" + id.toStdString() + ">\r\n";
}

// Formatted here rather than through GLib, whose local time zone lookup costs several system
// calls per message. Day and month names are English whatever the locale (RFC 5322 3.3).
std::string dateHeader() {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[64];
    std::snprintf(text, sizeof text, "Date: %s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld\r\n",
                  kDays[local.tm_wday], local.tm_mday, kMonths[local.tm_mon], local.tm_year + 1900,
                  local.tm_hour, local.tm_min, local.tm_sec, offsetMinutes < 0 ? '-' : '+',
                  absolute / 60, absolute % 60);
    return text;
}

// Unique per message: random letters drawn once per process, the time and a counter.
std::string newMessageId() {
    static const std::string host = localHostName();
    static const std::string processPart = randomLetters(12);
    static std::atomic<unsigned long long> counter{0};
    char text[96];
    std::snprintf(text, sizeof text, "%llx.%llx.",
                  static_cast<unsigned long long>(std::time(nullptr)), ++counter);
    return std::string(text) + processPart + "@" + host;
}

std::string messageIdHeader(const std::string& id) { return "Message-ID: <" + id + ">\r\n"; }

std::string newBoundary() { return "=-" + randomLetters(24); }

}  // namespace net
