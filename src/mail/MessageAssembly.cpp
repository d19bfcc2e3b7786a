#include "mail/MessageAssembly.h"

#include "mail/MailTransport.h"
#include "mail/SendRun.h"

void PrepareRunMessage(MailTransport& mail, const SendRunFields& fields) {
    mail.ClearMessage();
    mail.SetContentType(fields.attachments.isEmpty() ? QStringLiteral("Multipart/Alternative")
                                                     : QStringLiteral("Multipart/Mixed"));
    mail.SetSubject(fields.subject);
    mail.SetSender(fields.from, fields.from);
}

bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const QString& fullName, const QString& email, const Clock& clock,
                           const DateTimeSeparators& separators) {
    mail.RemoveParts();
    for (const QString& path : fields.attachments) mail.AddAttachment(path);
    mail.AddTextPart(QStringLiteral("text/plain"),
                     FillPlaceholders(fields.body, fullName, clock, separators));
    if (email.contains(QLatin1Char('\r')) || email.contains(QLatin1Char('\n'))) return false;
    mail.SetRecipients(email);
    return true;
}
