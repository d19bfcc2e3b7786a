#include "mail/PersonName.h"

#include <QRegularExpression>

namespace mail {

namespace {

// Compared as typed without a trailing full stop and in lower case.
QString comparable(const QString& word) {
    QString key = word.toLower();
    while (key.endsWith(QLatin1Char('.'))) key.chop(1);
    return key;
}

bool isListed(const QString& word, const QStringList& list) {
    const QString key = comparable(word);
    for (const QString& entry : list)
        if (comparable(entry) == key) return true;
    return false;
}

QStringList wordsOf(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

// The words of a name without its leading titles and trailing suffixes; the last word left
// is never taken for a suffix ("Sr." alone is a title, and gives nothing).
QStringList nameWords(const QString& text) {
    QStringList words = wordsOf(text);
    while (!words.isEmpty() && isListed(words.front(), NameTitles())) words.removeFirst();
    while (words.size() > 1 && isListed(words.back(), NameSuffixes())) words.removeLast();
    return words;
}

}  // namespace

const QStringList& NameTitles() {
    static const QStringList titles = {
        QStringLiteral("Dr."),      QStringLiteral("Prof."),  QStringLiteral("Dipl.-Ing."),
        QStringLiteral("Ing."),     QStringLiteral("Mag."),   QStringLiteral("Mr."),
        QStringLiteral("Mrs."),     QStringLiteral("Ms."),    QStringLiteral("Miss"),
        QStringLiteral("Mx."),      QStringLiteral("Sir"),    QStringLiteral("Dame"),
        QStringLiteral("Herr"),     QStringLiteral("Frau"),   QStringLiteral("Hr."),
        QStringLiteral("Fr."),      QStringLiteral("Mme"),    QStringLiteral("Mlle"),
        QStringLiteral("Monsieur"), QStringLiteral("Madame"), QStringLiteral("Sig."),
        QStringLiteral("Sig.ra"),   QStringLiteral("Dott."),  QStringLiteral("Sr."),
        QStringLiteral("Sra."),     QStringLiteral("Dhr."),   QStringLiteral("Mevr."),
    };
    return titles;
}

const QStringList& NameSuffixes() {
    static const QStringList suffixes = {
        QStringLiteral("Jr."), QStringLiteral("Sr."), QStringLiteral("II"), QStringLiteral("III"),
        QStringLiteral("IV"),  QStringLiteral("PhD"), QStringLiteral("MD"), QStringLiteral("MBA"),
    };
    return suffixes;
}

PersonName PersonNameOf(const QString& fullName) {
    const int comma = fullName.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        const QStringList last = nameWords(fullName.left(comma));
        const QStringList first = nameWords(fullName.mid(comma + 1));
        // "Lee, Ann" names the family first; "Ann Lee, PhD" only adds a suffix.
        if (!last.isEmpty() && !first.isEmpty() && !isListed(first.front(), NameSuffixes()))
            return {first.front(), last.join(QLatin1Char(' '))};
        const QStringList words = last.isEmpty() ? first : last;
        if (words.isEmpty()) return {};
        return {words.front(), words.back()};
    }
    const QStringList words = nameWords(fullName);
    if (words.isEmpty()) return {};
    return {words.front(), words.back()};
}

}  // namespace mail
