#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

namespace mail {

// The merge placeholders of a message's subject and body, filled for each client; the
// sender and the attachment names go out as typed.
inline constexpr const char* kFullNamePlaceholder = "[FULLNAME]";
inline constexpr const char* kDatePlaceholder = "[DATE]";
inline constexpr const char* kTimePlaceholder = "[TIME]";

// The separators the operator's regional settings use between the fields of a date and of
// a time. On this platform they come from the locale Qt reads for dates and times
// (LC_ALL, else LC_TIME, else LANG): the first character of its short date format that is
// neither a format letter nor a blank, and the same for its short time format. A format
// without such a character gives "/" and ":".
struct DateTimeSeparators {
    QString date = QStringLiteral("/");
    QString time = QStringLiteral(":");
};
DateTimeSeparators SeparatorsOf(const QLocale& locale);

// "dd/mm/yyyy" and "hh:mm:ss" (24-hour clock), each "/" and ":" standing for the separator.
QString FormatDate(const QDate& date, const DateTimeSeparators& separators);
QString FormatTime(const QTime& time, const DateTimeSeparators& separators);

using Clock = std::function<QDateTime()>;

// `body` with every "[FULLNAME]" replaced by `fullName`, then every "[DATE]" by the date,
// then every "[TIME]" by the time. Each step scans left to right, replaces
// non-overlapping occurrences and goes on behind its own replacement, so a step never
// finds its placeholder in what it just put in; a later step does scan what an earlier one
// inserted (a name holding "[DATE]" gets the date). The clock is read twice per call, the
// date first, then the time.
QString FillPlaceholders(const QString& body, const QString& fullName, const Clock& clock,
                         const DateTimeSeparators& separators);

// The same three steps with the date and time already read and formatted, so that the
// parts of one message share one reading of the clock.
QString FillPlaceholders(const QString& body, const QString& fullName, const QString& date,
                         const QString& time);

// The same with the system clock and the system's separators.
QString FillPlaceholders(const QString& body, const QString& fullName);

}  // namespace mail
