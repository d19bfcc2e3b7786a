#include "mail/MessageAssembly.h"

#include "mail/MailTransport.h"
#include "mail/MergeValues.h"
#include "mail/SendRun.h"

void PrepareRunMessage(MailTransport& mail, const SendRunFields& fields) {
    mail.ClearMessage();
    mail.SetContentType(fields.attachments.isEmpty() ? QStringLiteral("Multipart/Alternative")
                                                     : QStringLiteral("Multipart/Mixed"));
    mail.SetSubject(fields.subject);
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
    mail.RemoveParts();
    const QHash<QString, QString> named = NamedValuesFor(client.fullName, client.columns);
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
