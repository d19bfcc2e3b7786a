#include "mail/MailingChecks.h"

#include "mail/MergeValues.h"
#include "mail/SendRun.h"
#include "mail/ShownTexts.h"

#include <QDir>
#include <QFileInfo>

namespace mail {

namespace {

QString bracketed(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

QString bare(const char* placeholder) {
    const QString text = QString::fromLatin1(placeholder);
    return text.mid(1, text.size() - 2);
}

QStringList knownNames(const QStringList& columns) {
    QStringList names;
    for (const PlaceholderChoice& choice : PlaceholderChoices(columns))
        names.append(choice.placeholder.mid(1, choice.placeholder.size() - 2));
    return names;
}

// "[A]", "[A] and [B]", "[A], [B] and [C]".
QString listed(const QStringList& names) {
    QStringList items;
    for (const QString& name : names) items.append(bracketed(name));
    if (items.size() < 2) return items.join(QString());
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + Shown(QT_TRANSLATE_NOOP("mail", " and ")) + last;
}

const QString& bodyOf(const SendRunFields& fields) {
    return fields.markdown.isEmpty() ? fields.body : fields.markdown;
}

// Where the first placeholder-shaped word of `path` starts; -1 when there is none.
qsizetype firstPlaceholder(const QString& path) {
    for (qsizetype open = path.indexOf(QLatin1Char('[')); open >= 0;
         open = path.indexOf(QLatin1Char('['), open + 1)) {
        const qsizetype close = path.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0) return -1;
        if (HasPlaceholderShape(path.mid(open + 1, close - open - 1))) return open;
    }
    return -1;
}

// The folder a client attachment must stay in, links resolved; empty when it is not there.
QString chosenFolder(const QString& path) {
    const QString before = path.left(firstPlaceholder(path));
    const qsizetype slash = before.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QDir::currentPath() : before.left(slash + 1);
    return QFileInfo(folder.isEmpty() ? QStringLiteral("/") : folder).canonicalFilePath();
}

struct FilledPath {
    QString path;
    QString fault;
};

// The path with each placeholder-shaped word replaced by its value; a value that could lead
// the path elsewhere is refused.
FilledPath fillPath(const QString& typed, const QHash<QString, QString>& values) {
    FilledPath filled;
    qsizetype from = 0;
    for (qsizetype open = firstPlaceholder(typed); open >= 0;) {
        const qsizetype close = typed.indexOf(QLatin1Char(']'), open + 1);
        const QString name = typed.mid(open + 1, close - open - 1);
        const QString value = values.value(name);
        if (value.isEmpty())
            return {{}, Shown(QT_TRANSLATE_NOOP("mail", "has no %1 for %2")).arg(name, typed)};
        if (value.contains(QLatin1Char('/')) || value.contains(QLatin1String("..")) ||
            value.contains(QChar(0)))
            return {
                {},
                Shown(QT_TRANSLATE_NOOP("mail", "its %1 \"%2\" would lead %3 out of its folder"))
                    .arg(name, value, typed)};
        filled.path += typed.mid(from, open - from) + value;
        from = close + 1;
        const qsizetype next = firstPlaceholder(typed.mid(from));
        open = next < 0 ? -1 : from + next;
    }
    filled.path += typed.mid(from);
    return filled;
}

QString namesNothing(const QStringList& unknown) {
    const QString what = unknown.size() == 1
                             ? Shown(QT_TRANSLATE_NOOP("mail", "The placeholder %1 names nothing"))
                             : Shown(QT_TRANSLATE_NOOP("mail", "The placeholders %1 name nothing"));
    return what.arg(listed(unknown));
}

QString theKnownOnes(const QStringList& columns) {
    return Shown(QT_TRANSLATE_NOOP("mail", "The placeholders there are: %1."))
        .arg(listed(knownNames(columns)));
}

}  // namespace

bool HasPlaceholderShape(const QString& name) {
    bool letter = false;
    for (const QChar c : name) {
        if (c.isLower() || !(c.isLetterOrNumber() || c == QLatin1Char('_'))) return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool IsClientAttachment(const QString& path) {
    // A file that is there as typed is sent as it is, brackets and all.
    return firstPlaceholder(path) >= 0 && !QFileInfo(path).isFile();
}

QStringList UnknownPlaceholders(const SendRunFields& fields, const QStringList& columns) {
    QStringList texts = {fields.subject, bodyOf(fields)};
    for (const QString& path : fields.attachments)
        if (IsClientAttachment(path)) texts.append(path);
    const QStringList known = knownNames(columns);
    QStringList unknown;
    for (const QString& text : texts)
        for (const QString& name : PlaceholdersIn(text))
            if (HasPlaceholderShape(name) && !known.contains(name) && !unknown.contains(name))
                unknown.append(name);
    return unknown;
}

QString UnknownPlaceholdersMessage(const QStringList& unknown, const QStringList& columns) {
    return Shown(QT_TRANSLATE_NOOP("mail", "%1, so nothing was sent. %2"))
        .arg(namesNothing(unknown), theKnownOnes(columns));
}

QString UnknownPlaceholdersQuestion(const QStringList& unknown, const QStringList& columns) {
    const QString question =
        unknown.size() == 1
            ? Shown(QT_TRANSLATE_NOOP("mail", "%1. %2\r\rSend it as typed? No sends nothing."))
            : Shown(QT_TRANSLATE_NOOP("mail", "%1. %2\r\rSend them as typed? No sends nothing."));
    return question.arg(namesNothing(unknown), theKnownOnes(columns));
}

QStringList PlaceholdersToFill(const SendRunFields& fields) {
    const QStringList everyMailings = {bare(kFullNamePlaceholder), bare(kDatePlaceholder),
                                       bare(kTimePlaceholder)};
    QStringList names;
    for (const QString& text : {fields.subject, bodyOf(fields)})
        for (const QString& name : PlaceholdersIn(text))
            if (!everyMailings.contains(name) && !names.contains(name)) names.append(name);
    return names;
}

QStringList EmptyPlaceholders(const QStringList& names, const QHash<QString, QString>& named) {
    QStringList empty;
    for (const QString& name : names)
        if (named.contains(name) && named.value(name).trimmed().isEmpty()) empty.append(name);
    return empty;
}

ClientFiles FillClientAttachments(const QStringList& typed, const QHash<QString, QString>& named,
                                  const QString& fullName, const QString& date,
                                  const QString& time) {
    QHash<QString, QString> values = named;
    values.insert(bare(kFullNamePlaceholder), fullName);
    values.insert(bare(kDatePlaceholder), date);
    values.insert(bare(kTimePlaceholder), time);
    ClientFiles result;
    for (const QString& path : typed) {
        if (!IsClientAttachment(path)) {
            result.files.append({path, mail::FileDigest(path)});
            continue;
        }
        const FilledPath filled = fillPath(path, values);
        if (!filled.fault.isEmpty()) return {{}, filled.fault};
        const QString folder = chosenFolder(path);
        const QFileInfo file(filled.path);
        const QString resolved = file.canonicalFilePath();
        if (resolved.isEmpty() || !file.isFile())
            return {{}, Shown(QT_TRANSLATE_NOOP("mail", "%1 is not there")).arg(filled.path)};
        const QString inside =
            folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
        if (folder.isEmpty() || !resolved.startsWith(inside))
            return {
                {},
                Shown(QT_TRANSLATE_NOOP("mail", "%1 leads out of its folder")).arg(filled.path)};
        const QString digest = mail::FileDigest(filled.path);
        if (digest.isEmpty())
            return {{}, Shown(QT_TRANSLATE_NOOP("mail", "%1 cannot be read")).arg(filled.path)};
        result.files.append({filled.path, digest});
    }
    return result;
}

}  // namespace mail
