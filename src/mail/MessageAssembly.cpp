#include "mail/MessageAssembly.h"

#include "mail/MailTransport.h"
#include "mail/MergeValues.h"
#include "mail/SendRun.h"
#include "platform/net/RecipientText.h"

#include <QFileInfo>
#include <QLocale>

std::optional<RunSender> SenderOf(const QString& from, QString& why) {
    const std::optional<net::Mailbox> mailbox = net::parseMailbox(from, why);
    if (!mailbox) return std::nullopt;
    return RunSender{mailbox->address,
                     mailbox->displayName.isEmpty() ? mailbox->address : mailbox->displayName};
}

QString SenderFault(const QString& from) {
    QString why;
    if (SenderOf(from, why)) return {};
    return QStringLiteral("The sender \"%1\" cannot be used: %2.").arg(from, why);
}

void PrepareRunMessage(MailTransport& mail, const SendRunFields& fields) {
    mail.ClearMessage();
    mail.SetContentType(fields.attachments.isEmpty() ? QStringLiteral("Multipart/Alternative")
                                                     : QStringLiteral("Multipart/Mixed"));
    mail.SetSubject(fields.subject);
    QString why;
    const std::optional<RunSender> sender = SenderOf(fields.from, why);
    if (sender)
        mail.SetSender(sender->address, sender->displayName);
    else
        mail.SetSender(fields.from, fields.from);
}

RunFilling PrepareFilling(const SendRunFields& fields, db::Connection* connection) {
    RunFilling filling;
    if (!fields.markdown.isEmpty())
        filling.formatted = FormattedBody::Render(fields.markdown, fields.markdownFolder);
    const QString& body = fields.markdown.isEmpty() ? fields.body : fields.markdown;
    if (connection && NeedsClientColumns({fields.subject, body}))
        filling.columns = ClientColumns::Read(*connection);
    return filling;
}

bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const QString& fullName, const QString& email, const Clock& clock,
                           const DateTimeSeparators& separators) {
    return AssembleClientMessage(mail, fields, MessageClient{fullName, email, {}}, nullptr, clock,
                                 separators);
}

bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const MessageClient& client, const FormattedBody* formatted,
                           const Clock& clock, const DateTimeSeparators& separators) {
    const QHash<QString, QString> named = NamedValuesFor(client.fullName, client.columns);
    mail.SetSubject(FillPlaceholders(FillNamedPlaceholders(fields.subject, named), client.fullName,
                                     clock, separators));
    mail.RemoveParts();
    if (formatted) {
        const MergeValues values = MergeValuesFor(client.fullName, named, clock, separators);
        mail.AddFormattedPart(formatted->plainText(values), formatted->html(values),
                              formatted->pictures());
        for (const QString& path : fields.attachments) mail.AddAttachment(path);
    } else {
        for (const QString& path : fields.attachments) mail.AddAttachment(path);
        mail.AddTextPart(QStringLiteral("text/plain"),
                         FillPlaceholders(FillNamedPlaceholders(fields.body, named),
                                          client.fullName, clock, separators));
    }
    if (client.email.contains(QLatin1Char('\r')) || client.email.contains(QLatin1Char('\n')))
        return false;
    mail.SetRecipients(client.email);
    return true;
}

MessagePreview PreviewMessage(const SendRunFields& fields, const QString& fullName,
                              const QString& email, const Clock& clock,
                              const DateTimeSeparators& separators) {
    MessagePreview preview;
    QString why;
    const std::optional<RunSender> sender = SenderOf(fields.from, why);
    preview.from = !sender ? fields.from
                   : sender->displayName == sender->address
                       ? sender->address
                       : QStringLiteral("%1 <%2>").arg(sender->displayName, sender->address);
    preview.to = email;
    preview.date = clock();
    const QHash<QString, QString> named = NamedValuesFor(fullName, {});
    preview.subject =
        FillPlaceholders(FillNamedPlaceholders(fields.subject, named), fullName, clock, separators);
    preview.body =
        FillPlaceholders(FillNamedPlaceholders(fields.body, named), fullName, clock, separators);
    for (const QString& path : fields.attachments) {
        const QFileInfo file(path);
        preview.attachments.append(
            file.isFile() ? QStringLiteral("%1 (%2 bytes)")
                                .arg(file.fileName(), QLocale().toString(file.size()))
                          : QStringLiteral("%1 (cannot be read)").arg(file.fileName()));
    }
    return preview;
}
