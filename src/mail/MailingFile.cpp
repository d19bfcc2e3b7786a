#include "mail/MailingFile.h"

#include "mail/ShownTexts.h"

#include "platform/net/MessageReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeDatabase>
#include <QUrl>

namespace mail {

namespace {

constexpr qsizetype kLongestPartName = 200;
constexpr int kMostNameTries = 1000;

QByteArray readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "%1 cannot be read: %2"))
                                   .arg(path, file.errorString())
                                   .toStdString());
    return file.readAll();
}

ComposeDraft mailingOf(const QJsonObject& object, const QString& path) {
    const std::optional<ComposeDraft> mailing = DraftFromJson(object);
    if (!mailing)
        throw MailingFileError(
            Shown(QT_TRANSLATE_NOOP("mail", "%1 is a mailing file of another version (%2)"))
                .arg(path, object.value(QStringLiteral("version")).toVariant().toString())
                .toStdString());
    return *mailing;
}

// "name.ext" -> "name (N).ext"
QString numbered(const QString& name, int n) {
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    return suffix.isEmpty() ? QStringLiteral("%1 (%2)").arg(base).arg(n)
                            : QStringLiteral("%1 (%2).%3").arg(base).arg(n).arg(suffix);
}

QString nameOf(const net::ReadMessage::Part& part, int index) {
    if (!part.fileName.isEmpty()) return SafePartName(part.fileName);
    const QString suffix = QMimeDatabase().mimeTypeForName(part.contentType).preferredSuffix();
    const QString name = QStringLiteral("part%1").arg(index);
    return suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
}

// Creates the file anew (never opening one that is there, nor following a link), trying
// numbered names until one is free.
QString savePart(const QDir& folder, const net::ReadMessage::Part& part, int index) {
    const QString name = nameOf(part, index);
    for (int n = 1; n <= kMostNameTries; ++n) {
        const QString path = folder.filePath(n == 1 ? name : numbered(name, n));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.write(part.data) != part.data.size() || !file.flush())
                throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "%1 cannot be written: %2"))
                                           .arg(path, file.errorString())
                                           .toStdString());
            return QFileInfo(path).absoluteFilePath();
        }
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "%1 cannot be written: %2"))
                                       .arg(path, file.errorString())
                                       .toStdString());
    }
    throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "%1 holds too many files named like %2"))
                               .arg(folder.path(), name)
                               .toStdString());
}

std::optional<ComposeDraft> mailingOfMessage(const net::ReadMessage& message, const QString& path,
                                             const PartsFolder& partsFolder,
                                             const HtmlToMarkdown& toMarkdown) {
    if (!message.html.isEmpty() && !toMarkdown)
        throw MailingFileError(
            Shown(QT_TRANSLATE_NOOP("mail",
                                    "%1 has a formatted (HTML) part, which only the "
                                    "composition window can read; open it there and "
                                    "save it as a mailing"))
                .arg(path)
                .toStdString());
    ComposeDraft mailing;
    mailing.subject = message.subject;
    mailing.replyTo = message.replyTo;
    mailing.body = message.text;
    QString html = message.html;
    std::optional<QString> chosen;
    if (!message.parts.empty()) {
        chosen = partsFolder();
        if (!chosen) return std::nullopt;
        if (!QDir().mkpath(*chosen))
            throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "the folder %1 cannot be made"))
                                       .arg(*chosen)
                                       .toStdString());
    }
    const QDir folder(chosen.value_or(QString()));
    int index = 0;
    for (const net::ReadMessage::Part& part : message.parts) {
        const QString saved = savePart(folder, part, ++index);
        const QString reference = QStringLiteral("cid:") + part.contentId;
        if (!part.contentId.isEmpty() && html.contains(reference, Qt::CaseInsensitive))
            html.replace(reference, QUrl::fromLocalFile(saved).toString(QUrl::FullyEncoded),
                         Qt::CaseInsensitive);
        else
            mailing.attachments.append(saved);
    }
    if (!html.isEmpty()) {
        mailing.formatted = true;
        mailing.markdown = toMarkdown(html);
    }
    mailing.savedAt = QDateTime::currentDateTime();
    return mailing;
}

}  // namespace

void SaveMailingFile(const QString& path, ComposeDraft mailing) {
    mailing.savedAt = QDateTime::currentDateTime();
    QJsonObject object = DraftToJson(mailing);
    object[QStringLiteral("format")] = QLatin1String(kMailingFileFormat);
    ReplaceFile(path, QJsonDocument(object).toJson(QJsonDocument::Indented),
                Shown(QT_TRANSLATE_NOOP("mail", "the mailing %1 cannot be saved")).arg(path));
}

std::optional<ComposeDraft> OpenMailingFile(const QString& path, const PartsFolder& partsFolder,
                                            const HtmlToMarkdown& toMarkdown) {
    const QByteArray bytes = readAll(path);
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        if (document.object().value(QStringLiteral("format")).toString() !=
            QLatin1String(kMailingFileFormat))
            throw MailingFileError(Shown(QT_TRANSLATE_NOOP("mail", "%1 is not a mailing file"))
                                       .arg(path)
                                       .toStdString());
        return mailingOf(document.object(), path);
    }
    QString why;
    const std::optional<net::ReadMessage> message = net::readMessage(bytes, why);
    if (!message)
        throw MailingFileError(QStringLiteral("%1 is neither a mailing file nor an e-mail message")
                                   .arg(path)
                                   .toStdString());
    return mailingOfMessage(*message, path, partsFolder, toMarkdown);
}

QString PartsFolderBeside(const QString& messagePath) {
    const QFileInfo info(messagePath);
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(" files"));
}

QString SafePartName(const QString& name) {
    QString last = name.mid(
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    last.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    qsizetype start = 0;
    while (start < last.size() && (last[start] == QLatin1Char('.') || last[start].isSpace()))
        ++start;
    last = last.mid(start).trimmed().left(kLongestPartName);
    return last.isEmpty() ? QStringLiteral("attachment") : last;
}

}  // namespace mail
