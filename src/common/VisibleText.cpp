#include "common/VisibleText.h"

QString VisibleText(const QString& text, bool keepLineBreaks) {
    QString lines = text;
    if (keepLineBreaks)
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QString out;
    out.reserve(lines.size());
    for (const QChar c : lines) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || (u >= 0x7f && u <= 0x9f);
        if (control && !(keepLineBreaks && u == '\n'))
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

std::string VisibleText(std::string_view utf8, bool keepLineBreaks) {
    return VisibleText(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())),
                       keepLineBreaks)
        .toStdString();
}
