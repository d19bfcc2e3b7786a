#include "mail/Placeholders.h"

namespace mail {

namespace {

// The first character of a Qt date/time format that separates two fields: not a letter
// (every field is written with letters), not a blank and not a quote.
QString firstSeparator(const QString& format, const QString& fallback) {
    for (const QChar c : format) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) return QString(c);
    }
    return fallback;
}

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

DateTimeSeparators SeparatorsOf(const QLocale& locale) {
    DateTimeSeparators separators;
    separators.date = firstSeparator(locale.dateFormat(QLocale::ShortFormat), separators.date);
    separators.time = firstSeparator(locale.timeFormat(QLocale::ShortFormat), separators.time);
    return separators;
}

QString FormatDate(const QDate& date, const DateTimeSeparators& separators) {
    return twoDigits(date.day()) + separators.date + twoDigits(date.month()) + separators.date +
           QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString FormatTime(const QTime& time, const DateTimeSeparators& separators) {
    return twoDigits(time.hour()) + separators.time + twoDigits(time.minute()) + separators.time +
           twoDigits(time.second());
}

QString FillPlaceholders(const QString& body, const QString& fullName, const QString& date,
                         const QString& time) {
    // QString::replace scans left to right, replaces non-overlapping occurrences and
    // resumes behind each replacement: exactly the rule of each step.
    QString text = body;
    text.replace(QLatin1String(kFullNamePlaceholder), fullName);
    text.replace(QLatin1String(kDatePlaceholder), date);
    text.replace(QLatin1String(kTimePlaceholder), time);
    return text;
}

QString FillPlaceholders(const QString& body, const QString& fullName, const Clock& clock,
                         const DateTimeSeparators& separators) {
    const QString date = FormatDate(clock().date(), separators);
    const QString time = FormatTime(clock().time(), separators);
    return FillPlaceholders(body, fullName, date, time);
}

QString FillPlaceholders(const QString& body, const QString& fullName) {
    return FillPlaceholders(
        body, fullName, [] { return QDateTime::currentDateTime(); },
        SeparatorsOf(QLocale::system()));
}

}  // namespace mail
