#include "common/ShownText.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

namespace {

struct Placeholder {
    qsizetype at = -1;  // where the % stands; -1: none left
    qsizetype length = 0;
    int number = 0;  // 1..9
    bool isNumber = false;
};

Placeholder nextPlaceholder(const QString& text, qsizetype from) {
    for (qsizetype i = text.indexOf(u'%', from); i >= 0; i = text.indexOf(u'%', i + 1)) {
        const bool local = i + 1 < text.size() && text[i + 1] == u'L';
        const qsizetype digit = i + (local ? 2 : 1);
        if (digit < text.size() && text[digit] >= u'1' && text[digit] <= u'9')
            return {i, digit - i + 1, text[digit].unicode() - u'0', local};
    }
    return {};
}

// A kept text made from a pattern: its literal parts as they are, each placeholder any text.
// Returns the placeholders' numbers in the order they stand.
QRegularExpression matcherOf(const QString& pattern, QList<int>& numbers) {
    QString expression = QStringLiteral("\\A");
    qsizetype from = 0;
    for (Placeholder p = nextPlaceholder(pattern, 0); p.at >= 0;
         p = nextPlaceholder(pattern, from)) {
        expression +=
            QRegularExpression::escape(pattern.mid(from, p.at - from)) + QStringLiteral("(.*?)");
        numbers.append(p.number);
        from = p.at + p.length;
    }
    expression += QRegularExpression::escape(pattern.mid(from)) + QStringLiteral("\\z");
    return QRegularExpression(expression, QRegularExpression::DotMatchesEverythingOption);
}

struct Matcher {
    QRegularExpression expression;
    QList<int> numbers;
};

// Made once per pattern: the window shows thousands of kept texts. Handed out as a copy (both
// members are shared, not copied): a caller that matches the values inside a kept text makes
// further matchers meanwhile, and an insert may move the table's entries.
Matcher matcherFor(const char* pattern) {
    static QMutex guard;
    static QHash<const char*, Matcher> made;
    const QMutexLocker lock(&guard);
    auto found = made.find(pattern);
    if (found == made.end()) {
        Matcher m;
        m.expression = matcherOf(QString::fromUtf8(pattern), m.numbers);
        found = made.insert(pattern, m);
    }
    return *found;
}

}  // namespace

QString fillIn(const QString& pattern, const QStringList& values, const QLocale& locale) {
    QString out;
    qsizetype from = 0;
    for (Placeholder p = nextPlaceholder(pattern, 0); p.at >= 0;
         p = nextPlaceholder(pattern, from)) {
        out += QStringView(pattern).mid(from, p.at - from);
        from = p.at + p.length;
        if (p.number > values.size()) {
            out += QStringView(pattern).mid(p.at, p.length);
            continue;
        }
        const QString& value = values[p.number - 1];
        bool isInteger = false;
        const qlonglong number = value.toLongLong(&isInteger);
        out += p.isNumber && isInteger ? locale.toString(number) : value;
    }
    return out += QStringView(pattern).mid(from);
}

QString keptText(const char* pattern, const QStringList& values) {
    return fillIn(QString::fromUtf8(pattern), values, QLocale::c());
}

QString shownText(const KnownTexts& known, const QString& kept) {
    return shownText(std::span<const KnownTexts>(&known, 1), kept);
}

QString shownText(std::span<const KnownTexts> known, const QString& kept) {
    for (const KnownTexts& texts : known) {
        for (const char* pattern : texts.patterns) {
            const Matcher m = matcherFor(pattern);
            const QRegularExpressionMatch match = m.expression.match(kept);
            if (!match.hasMatch()) continue;
            QStringList values;
            for (int i = 0; i < m.numbers.size(); ++i) {
                const int number = m.numbers[i];
                if (values.size() < number) values.resize(number);
                values[number - 1] = shownText(known, match.captured(i + 1));
            }
            return fillIn(QCoreApplication::translate(texts.context, pattern), values, QLocale());
        }
    }
    return kept;
}
