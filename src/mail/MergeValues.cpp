#include "mail/MergeValues.h"

#include "mail/PersonName.h"

#include <QSet>
#include <QUrl>

namespace mail {

namespace {

// The names without brackets of the placeholders that FillPlaceholders fills.
QString bare(const char* placeholder) {
    const QString text = QString::fromLatin1(placeholder);
    return text.mid(1, text.size() - 2);
}

const QSet<QString>& everyMailingsNames() {
    static const QSet<QString> names = {bare(kFullNamePlaceholder), bare(kDatePlaceholder),
                                        bare(kTimePlaceholder)};
    return names;
}

QString escaped(const QString& value, FillEscape escape) {
    switch (escape) {
    case FillEscape::None: return value;
    case FillEscape::Html: {
        QString out = value.toHtmlEscaped();  // & < > "
        out.replace(QLatin1Char('\''), QLatin1String("&#39;"));
        return out;
    }
    case FillEscape::Url: return QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return value;
}

// One pass left to right: each "[NAME]" whose NAME is in `named` (and is not one of the
// three of every mailing) gives its value; the scan goes on behind what it put in.
QString fillNamed(const QString& text, const QHash<QString, QString>& named, FillEscape escape) {
    if (named.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = text.indexOf(QLatin1Char('['), from);
        if (open < 0) break;
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) break;
        const QStringView name = QStringView(text).mid(open + 1, close - open - 1);
        // "[[COMPANY]": the name starts at the last "[" before the "]".
        const qsizetype inner = name.lastIndexOf(QLatin1Char('['));
        const qsizetype start = inner < 0 ? open : open + 1 + inner;
        const QString key = text.mid(start + 1, close - start - 1);
        const auto found = everyMailingsNames().contains(key) ? named.end() : named.find(key);
        if (found == named.end()) {
            out += QStringView(text).mid(from, close + 1 - from);
        } else {
            out += QStringView(text).mid(from, start - from);
            out += escaped(found.value(), escape);
        }
        from = close + 1;
    }
    out += QStringView(text).mid(from);
    return out;
}

bool nameable(const QString& column) {
    bool any = false;
    for (const QChar c : column) {
        if (c == QLatin1Char(' ')) continue;
        if (!c.isLetterOrNumber() && c != QLatin1Char('_')) return false;
        any = true;
    }
    return any;
}

}  // namespace

QString PlaceholderNameOf(const QString& column) {
    if (!nameable(column)) return {};
    QString name;
    for (const QChar c : column) {
        if (c == QLatin1Char(' ')) continue;
        name += (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? c.toUpper() : c;
    }
    return name;
}

std::vector<PlaceholderChoice> PlaceholderChoices(const QStringList& columns) {
    std::vector<PlaceholderChoice> choices = {
        {QStringLiteral("Full Name"), QString::fromLatin1(kFullNamePlaceholder)},
        {QStringLiteral("Date"), QString::fromLatin1(kDatePlaceholder)},
        {QStringLiteral("Time"), QString::fromLatin1(kTimePlaceholder)},
        {QStringLiteral("First Name"), QString::fromLatin1(kFirstNamePlaceholder)},
        {QStringLiteral("Last Name"), QString::fromLatin1(kLastNamePlaceholder)},
    };
    QSet<QString> taken;
    for (const PlaceholderChoice& choice : choices) taken.insert(choice.placeholder);
    for (const QString& column : columns) {
        const QString name = PlaceholderNameOf(column);
        if (name.isEmpty()) continue;
        const QString placeholder = QLatin1Char('[') + name + QLatin1Char(']');
        if (taken.contains(placeholder)) continue;
        taken.insert(placeholder);
        choices.push_back({column, placeholder});
    }
    return choices;
}

QHash<QString, QString> ColumnValues(const QStringList& columns, const QStringList& values) {
    QHash<QString, QString> named;
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i) {
        const QString name = PlaceholderNameOf(columns[i]);
        if (!name.isEmpty() && !everyMailingsNames().contains(name) && !named.contains(name))
            named.insert(name, values[i]);
    }
    return named;
}

QHash<QString, QString> NamedValuesFor(const QString& fullName,
                                       const QHash<QString, QString>& columns) {
    QHash<QString, QString> named = columns;
    const PersonName person = PersonNameOf(fullName);
    named.insert(bare(kFirstNamePlaceholder),
                 columns.value(bare(kFirstNamePlaceholder), person.first));
    named.insert(bare(kLastNamePlaceholder),
                 columns.value(bare(kLastNamePlaceholder), person.last));
    return named;
}

MergeValues MergeValuesFor(const QString& fullName, const QHash<QString, QString>& named,
                           const Clock& clock, const DateTimeSeparators& separators) {
    MergeValues merge;
    merge.fullName = fullName;
    merge.date = FormatDate(clock().date(), separators);
    merge.time = FormatTime(clock().time(), separators);
    merge.named = named;
    return merge;
}

QString FillMergeText(const QString& text, const MergeValues& values, FillEscape escape) {
    return FillPlaceholders(fillNamed(text, values.named, escape), escaped(values.fullName, escape),
                            escaped(values.date, escape), escaped(values.time, escape));
}

QString FillNamedPlaceholders(const QString& text, const QHash<QString, QString>& named) {
    return fillNamed(text, named, FillEscape::None);
}

QStringList PlaceholdersIn(const QString& text) {
    QStringList names;
    qsizetype from = 0;
    for (;;) {
        const qsizetype close = text.indexOf(QLatin1Char(']'), from);
        if (close < 0) break;
        const qsizetype open = text.lastIndexOf(QLatin1Char('['), close);
        if (open >= from) {
            const QString name = text.mid(open + 1, close - open - 1);
            if (!name.isEmpty() && !names.contains(name)) names.append(name);
        }
        from = close + 1;
    }
    return names;
}

bool NeedsClientColumns(const QStringList& texts) {
    for (const QString& text : texts)
        for (const QString& name : PlaceholdersIn(text))
            if (!everyMailingsNames().contains(name)) return true;
    return false;
}

}  // namespace mail
