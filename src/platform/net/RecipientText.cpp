#include "platform/net/RecipientText.h"

#include "platform/net/GMime.h"
#include "platform/net/GObjectRef.h"
#include "platform/net/NetTexts.h"

namespace net {
namespace {

QString addressOfItem(const QString& item) {
    // An item with a line break is kept whole, so that the message is refused rather than
    // sent to a part of it.
    if (item.contains(QLatin1Char('\r')) || item.contains(QLatin1Char('\n'))) return item;
    const qsizetype open = item.lastIndexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = item.indexOf(QLatin1Char('>'), open);
        if (close > open) return item.mid(open + 1, close - open - 1).trimmed();
    }
    return item.trimmed();
}

}  // namespace

QStringList addressesInRecipientText(const QString& text) {
    QStringList addresses;
    QString item;
    bool inQuotes = false;
    bool inAngles = false;
    auto finishItem = [&] {
        const QString address = addressOfItem(item);
        if (!address.isEmpty()) addresses.append(address);
        item.clear();
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('"') && !inAngles) inQuotes = !inQuotes;
        if (c == QLatin1Char('<') && !inQuotes) inAngles = true;
        if (c == QLatin1Char('>') && !inQuotes) inAngles = false;
        if ((c == QLatin1Char(',') || c == QLatin1Char(';')) && !inQuotes && !inAngles) {
            finishItem();
        } else {
            item.append(c);
        }
    }
    finishItem();
    return addresses;
}

QString envelopeAddressFault(const QString& address) {
    if (address.isEmpty()) return QString::fromLatin1(kIsEmpty);
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            return QString::fromLatin1(kHoldsControl);
        }
        if (c.isSpace()) return QString::fromLatin1(kHoldsBlank);
        if (QStringLiteral("<>,;").contains(c)) return QString::fromLatin1(kHoldsCharacter).arg(c);
    }
    return {};
}

QString singleAddressInRecipientText(const QString& text, QString& why) {
    const QStringList addresses = addressesInRecipientText(text);
    if (addresses.size() != 1) {
        why = addresses.isEmpty()
                  ? QString::fromLatin1(kHoldsNoAddress).arg(text)
                  : QString::fromLatin1(kHoldsAddresses).arg(text).arg(addresses.size());
        return {};
    }
    const QString fault = envelopeAddressFault(addresses.front());
    if (!fault.isEmpty()) {
        why = QString::fromLatin1(kTheAddress).arg(addresses.front(), fault);
        return {};
    }
    return addresses.front();
}

namespace {

// GMime's reading of `text` when it is exactly one mailbox, else nothing.
std::optional<Mailbox> gmimeMailbox(const QString& text) {
    ensureGMimeInitialised();
    GMimeParserOptions* options = g_mime_parser_options_new();
    g_mime_parser_options_set_address_compliance_mode(options, GMIME_RFC_COMPLIANCE_STRICT);
    g_mime_parser_options_set_allow_addresses_without_domain(options, FALSE);
    GObjectRef<InternetAddressList> list(
        internet_address_list_parse(options, text.toUtf8().constData()));
    g_mime_parser_options_free(options);
    if (!list || internet_address_list_length(list.get()) != 1) return std::nullopt;
    InternetAddress* only = internet_address_list_get_address(list.get(), 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(only)) return std::nullopt;
    const char* name = internet_address_get_name(only);
    return Mailbox{QString::fromUtf8(name ? name : ""),
                   QString::fromUtf8(internet_address_mailbox_get_addr(
                       reinterpret_cast<InternetAddressMailbox*>(only)))};
}

}  // namespace

std::optional<Mailbox> parseMailbox(const QString& text, QString& why) {
    const QStringList items = addressesInRecipientText(text);
    if (items.isEmpty()) {
        why = QString::fromLatin1(kItHoldsNoAddress);
        return std::nullopt;
    }
    if (items.size() > 1) {
        why = QString::fromLatin1(kItNamesMailboxes).arg(items.size());
        return std::nullopt;
    }
    if (const QString fault = envelopeAddressFault(items.front()); !fault.isEmpty()) {
        why = QString::fromLatin1(kTheAddress).arg(items.front(), fault);
        return std::nullopt;
    }
    std::optional<Mailbox> mailbox = gmimeMailbox(text);
    if (!mailbox || mailbox->address != items.front()) {
        why = QString::fromLatin1(kNotOneMailbox);
        return std::nullopt;
    }
    return mailbox;
}

}  // namespace net
