#pragma once

#include "mail/Placeholders.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace mail {

// What one client's message is filled with. Besides the three placeholders of every
// mailing ([FULLNAME], [DATE], [TIME], filled as FillPlaceholders fills them), a
// placeholder may name any column of the client table ("[COMPANY]" for a column Company)
// and the first or last word of the full name ("[FIRSTNAME]", "[LASTNAME]", see PersonName).
struct MergeValues {
    QString fullName;
    QString date;  // as FormatDate writes it, read once per message
    QString time;
    QHash<QString, QString> named;  // placeholder name without brackets -> value
};

inline constexpr const char* kFirstNamePlaceholder = "[FIRSTNAME]";
inline constexpr const char* kLastNamePlaceholder = "[LASTNAME]";

// The placeholder name of a column: its blanks removed and the letters a to z upper-cased,
// as the parameter picker makes a name of a caption ("Company Name" gives "COMPANYNAME").
// Empty when the column cannot be named in brackets: a name that holds anything but letters,
// digits, "_" and blanks.
QString PlaceholderNameOf(const QString& column);

// A placeholder the picker offers: its caption and the text it puts in the body.
struct PlaceholderChoice {
    QString caption;      // "Full Name", "Company"
    QString placeholder;  // "[FULLNAME]", "[COMPANY]"
};
// Every placeholder a mailing can use with a client table of `columns`: the three of every
// mailing, then [FIRSTNAME] and [LASTNAME], then each column that does not name one of
// those (a column whose name gives an earlier placeholder's name, such as FullName, adds
// nothing). A column that cannot be named in brackets is left out.
std::vector<PlaceholderChoice> PlaceholderChoices(const QStringList& columns);

// A client's columns by placeholder name ("COMPANY" -> the value of Company), side by side
// from the record's column names and values; a column that cannot be named in brackets, or
// that is named FullName, Date or Time (which fill as every mailing fills them), is left out.
QHash<QString, QString> ColumnValues(const QStringList& columns, const QStringList& values);

// The named values of a client's message: its columns (from ColumnValues), and FIRSTNAME and
// LASTNAME from the full name unless the table has a column of that name, whose value wins.
QHash<QString, QString> NamedValuesFor(const QString& fullName,
                                       const QHash<QString, QString>& columns);

// Everything one message is filled with, the clock read once (the date first).
MergeValues MergeValuesFor(const QString& fullName, const QHash<QString, QString>& named,
                           const Clock& clock, const DateTimeSeparators& separators);

// How a value is written where it is put in.
enum class FillEscape {
    None,  // plain text
    Html,  // text or an attribute of HTML: & < > " ' as character references
    Url,   // inside a link: percent-encoded (RFC 3986 unreserved characters stay)
};

// `text` with every placeholder filled: first each named placeholder (one pass, left to
// right; what it puts in is not looked at again), then the three steps of FillPlaceholders
// with the escaped full name, date and time. Placeholders that name nothing stay as typed.
QString FillMergeText(const QString& text, const MergeValues& values, FillEscape escape);

// The named placeholders of `text` (the first pass above) filled in plain text; the three of
// every mailing are left for FillPlaceholders, which reads the clock itself.
QString FillNamedPlaceholders(const QString& text, const QHash<QString, QString>& named);

// The names (without brackets) of the placeholders `text` holds, in order, each once.
QStringList PlaceholdersIn(const QString& text);

// True when `texts` name a placeholder beyond the three of every mailing: one that a column
// of the client table may fill ([FIRSTNAME] and [LASTNAME] too, which a column of that
// name fills in place of the full name's words).
bool NeedsClientColumns(const QStringList& texts);

}  // namespace mail
