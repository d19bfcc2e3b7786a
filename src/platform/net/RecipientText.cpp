#include "platform/net/RecipientText.h"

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
    if (address.isEmpty()) return QStringLiteral("is empty");
    for (const QChar c : address) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c.category() == QChar::Other_Control ||
            c.category() == QChar::Other_Format) {
            return QStringLiteral("holds a control character");
        }
        if (c.isSpace()) return QStringLiteral("holds a blank");
        if (QStringLiteral("<>,;").contains(c)) return QStringLiteral("holds '%1'").arg(c);
    }
    return {};
}

QString singleAddressInRecipientText(const QString& text, QString& why) {
    const QStringList addresses = addressesInRecipientText(text);
    if (addresses.size() != 1) {
        why =
            addresses.isEmpty()
                ? QStringLiteral("'%1' holds no address").arg(text)
                : QStringLiteral("'%1' holds %2 addresses, but a client's Email may hold only one")
                      .arg(text)
                      .arg(addresses.size());
        return {};
    }
    const QString fault = envelopeAddressFault(addresses.front());
    if (!fault.isEmpty()) {
        why = QStringLiteral("the address '%1' %2").arg(addresses.front(), fault);
        return {};
    }
    return addresses.front();
}

}  // namespace net
