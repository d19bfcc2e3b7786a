#include "mail/MessageAssembly.h"

#include "mail/MailTransport.h"
#include "mail/MailingChecks.h"
#include "mail/MergeValues.h"
#include "mail/SendRun.h"
#include "mail/ShownTexts.h"
#include "platform/net/RecipientText.h"

#include <QFileInfo>
#include <QLocale>

namespace mail {

std::optional<RunSender> SenderOf(const QString& from, QString& why) {
    const std::optional<net::Mailbox> mailbox = net::parseMailbox(from, why);
    if (!mailbox) return std::nullopt;
    return RunSender{mailbox->address,
                     mailbox->displayName.isEmpty() ? mailbox->address : mailbox->displayName};
}

QString SenderFault(const QString& from) {
    QString why;
    if (SenderOf(from, why)) return {};
    return Shown(QT_TRANSLATE_NOOP("mail", "The sender \"%1\" cannot be used: %2."))
        .arg(from, ShownKept(why));
}

QString ReplyToFault(const QString& replyTo) {
    QString why;
    if (replyTo.isEmpty() || net::parseMailbox(replyTo, why)) return {};
    return Shown(QT_TRANSLATE_NOOP("mail", "The Reply-To \"%1\" cannot be used: %2."))
        .arg(replyTo, ShownKept(why));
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
    if (fields.replyTo.isEmpty()) return;
    const std::optional<net::Mailbox> replyTo = net::parseMailbox(fields.replyTo, why);
    if (replyTo)
        mail.SetReplyTo(replyTo->address, replyTo->displayName);
    else
        mail.SetReplyTo(fields.replyTo, {});  // refused by the message when sent
}

QString FilledSubject(const QString& subject, const MessageClient& client, const Clock& clock,
                      const DateTimeSeparators& separators) {
    return FillPlaceholders(
        FillNamedPlaceholders(subject, NamedValuesFor(client.fullName, client.columns)),
        client.fullName, clock, separators);
}

RunFilling PrepareFilling(const SendRunFields& fields, db::Connection* connection) {
    RunFilling filling;
    if (!fields.markdown.isEmpty())
        filling.formatted = FormattedBody::Render(fields.markdown, fields.markdownFolder);
    const QString& body = fields.markdown.isEmpty() ? fields.body : fields.markdown;
    if (connection && NeedsClientColumns(QStringList{fields.subject, body} + fields.attachments))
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
    mail.SetSubject(FilledSubject(fields.subject, client, clock, separators));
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

namespace {

// The message object of a preview: keeps what the assembly puts in, sends nothing.
QString mailboxText(const QString& address, const QString& displayName) {
    return displayName.isEmpty() || displayName == address
               ? address
               : QStringLiteral("%1 <%2>").arg(displayName, address);
}

class PreviewRecorder : public MailTransport {
public:
    explicit PreviewRecorder(MessagePreview& preview) : p_(preview) {}

    void SetUpSmtpSession(const QString&, const QString&, bool, const QString&, const QString&,
                          const QString&) override {}
    void Connect() override {}
    bool Connected() override { return false; }
    void Disconnect() override {}
    void ClearMessage() override {}
    void SetContentType(const QString&) override {}
    void SetSubject(const QString& subject) override { p_.subject = subject; }
    void SetSender(const QString&, const QString&) override {}
    void SetReplyTo(const QString& address, const QString& name) override {
        p_.replyTo = mailboxText(address, name);
    }
    void RemoveParts() override {
        p_.body.clear();
        p_.html.clear();
        p_.pictures.clear();
        p_.attachments.clear();
    }
    void AddAttachment(const QString& path) override {
        const QFileInfo file(path);
        p_.attachments.append(file.isFile()
                                  ? QStringLiteral("%1 (%2 bytes)")
                                        .arg(file.fileName(), QLocale().toString(file.size()))
                                  : QStringLiteral("%1 (cannot be read)").arg(file.fileName()));
    }
    void AddTextPart(const QString&, const QString& body) override { p_.body = body; }
    void AddFormattedPart(const QString& plainText, const QString& html,
                          const std::vector<net::InlinePicture>& pictures) override {
        p_.body = plainText;
        p_.html = html;
        p_.pictures = pictures;
    }
    void SetRecipients(const QString& addresses) override { p_.to = addresses; }
    void SetMessageId(const QString&) override {}
    void Send() override {}
    QString LastReply() const override { return {}; }
    QString LastMessageId() const override { return {}; }
    void Interrupt() override {}

private:
    MessagePreview& p_;
};

// The fields with the client's own attachments, as the mailing fills them; a client that
// cannot have them sees the paths as typed, shown as files that cannot be read.
SendRunFields ownAttachments(const SendRunFields& fields, const MessageClient& client,
                             const Clock& clock, const DateTimeSeparators& separators) {
    const ClientFiles files = FillClientAttachments(
        fields.attachments, NamedValuesFor(client.fullName, client.columns), client.fullName,
        FormatDate(clock().date(), separators), FormatTime(clock().time(), separators));
    if (!files.fault.isEmpty()) return fields;
    SendRunFields own = fields;
    own.attachments.clear();
    for (const mail::LoggedAttachment& file : files.files) own.attachments.append(file.path);
    return own;
}

}  // namespace

MessagePreview PreviewMessage(const SendRunFields& fields, const MessageClient& client,
                              const FormattedBody* formatted, const Clock& clock,
                              const DateTimeSeparators& separators) {
    MessagePreview preview;
    QString why;
    const std::optional<RunSender> sender = SenderOf(fields.from, why);
    preview.from = !sender ? fields.from : mailboxText(sender->address, sender->displayName);
    preview.date = clock();
    PreviewRecorder recorder(preview);
    PrepareRunMessage(recorder, fields);
    AssembleClientMessage(recorder, ownAttachments(fields, client, clock, separators), client,
                          formatted, clock, separators);
    preview.to = client.email;  // shown as it is, also when the run would refuse it
    return preview;
}

}  // namespace mail
