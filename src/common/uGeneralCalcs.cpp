#include "common/uGeneralCalcs.h"

#include "platform/db/Query.h"

namespace {

// Letters, digits, hyphen, full stop and underscore of the 7-bit range; nothing else,
// and no character above code 127.
bool isAddressChar(QChar c) {
    const char16_t u = c.unicode();
    return u == u'-' || u == u'.' || u == u'_' || (u >= u'0' && u <= u'9') ||
           (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// Position of the first full stop of the domain counted from 1; 0 when there is none.
qsizetype firstFullStopPosition(QStringView domain) { return domain.indexOf(QLatin1Char('.')) + 1; }

}  // namespace

bool HasOnlyAddressChars(QStringView text) {
    for (const QChar c : text) {
        if (!isAddressChar(c)) {
            return false;
        }
    }
    return true;
}

bool IsValidEmail(const QString& address) {
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at < 0) {
        return false;
    }
    if (address.contains(QLatin1String(".."))) {
        return false;
    }
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);  // any further '@' stays in it
    if (local.isEmpty() || domain.size() < 4) {
        return false;
    }
    const qsizetype stop = firstFullStopPosition(domain);
    if (stop < 2 || stop > domain.size() - 2) {
        return false;
    }
    return HasOnlyAddressChars(local) && HasOnlyAddressChars(domain);
}

QStringList SplitText(const QString& text, const QString& delimiter) {
    // An empty delimiter cannot cut anything: the whole text is the one piece.
    if (delimiter.isEmpty()) {
        return {text};
    }
    // The text with one delimiter appended is consumed piece by piece from the front, so a
    // text with N delimiters gives N + 1 pieces, empty ones included.
    QStringList pieces;
    qsizetype from = 0;
    for (;;) {
        const qsizetype found = text.indexOf(delimiter, from);
        if (found < 0) {
            pieces.append(text.mid(from));
            return pieces;
        }
        pieces.append(text.mid(from, found - from));
        from = found + delimiter.size();
    }
}

void OpenQuery(db::Query& query) {
    if (!query.isOpen()) {
        query.open();
    }
}

void CloseQuery(db::Query& query) {
    if (query.isOpen()) {
        query.close();
    }
}
