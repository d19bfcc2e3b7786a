#pragma once

#include "mail/ClientColumns.h"
#include "mail/FormattedBody.h"
#include "mail/Placeholders.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace db {
class Connection;
}

namespace mail {

class MailTransport;
struct SendRunFields;

// The sender a "From:" field names: one mailbox, a bare address ("office@example.com") or
// a name and an address ("Office Mailer <office@example.com>"). The address goes into the
// envelope (MAIL FROM); the name into the From header, and for a bare address the address
// itself is the name, as the program always wrote it.
struct RunSender {
    QString address;
    QString displayName;
};
// The sender of `from`, or nothing with the reason in `why` when the field is not exactly
// one mailbox.
std::optional<RunSender> SenderOf(const QString& from, QString& why);
// "The sender "FROM" cannot be used: WHY." when the field is not one mailbox; else empty.
QString SenderFault(const QString& from);

// "The Reply-To "TEXT" cannot be used: WHY." when a Reply-To is given and is not one
// mailbox (read as the sender is); else empty.
QString ReplyToFault(const QString& replyTo);

// The parts of a bulk message that stay the same for every client of a run: cleared
// message, content type ("Multipart/Mixed" with attachments, "Multipart/Alternative"
// without), the subject as typed (each client's message fills it), the sender of the
// "From:" field (SenderOf; a field that is not one mailbox is set as typed, and the
// message then refuses it), and the Reply-To when one is given (its name as written, none
// for a bare address).
void PrepareRunMessage(MailTransport& mail, const SendRunFields& fields);

// What a run prepares once for filling its messages: the formatted body rendered (none for
// a plain-text mailing), and the client table's other columns, read when the subject, body or
// an attachment path names a placeholder beyond the three of every mailing (and `connection`
// is given). Throws
// FormattedBodyError for a picture that cannot be read; database errors pass on.
struct RunFilling {
    std::optional<FormattedBody> formatted;
    ClientColumns columns;
};
RunFilling PrepareFilling(const SendRunFields& fields, db::Connection* connection);

// The parts of one client's message: its subject with the placeholders filled for
// `fullName` (a literal "[FULLNAME]" in a subject is never what the operator meant), the
// attachments in the order chosen, then one "text/plain" part with the body filled for
// `fullName` (in subject and body its first and last name too, see MergeValues; no other
// column); then the client's address as the only recipient. An address holding a line break
// is not set (it would end the RCPT command early and smuggle the rest in as commands of its
// own): the answer is then false and the message still holds the previous recipient, so it
// must not be sent.
bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const QString& fullName, const QString& email, const Clock& clock,
                           const DateTimeSeparators& separators);

// One client as its message is filled: besides name and address, the values of the table's
// other columns by placeholder name (ClientColumns::valuesOf; empty when the mailing names
// none of them).
struct MessageClient {
    QString fullName;
    QString email;
    QHash<QString, QString> columns;
};

// The subject as `client`'s message carries it: every placeholder filled.
QString FilledSubject(const QString& subject, const MessageClient& client, const Clock& clock,
                      const DateTimeSeparators& separators);

// The same for a client with the values of every placeholder (see MergeValues) in subject
// and body, and with a formatted body rendered once for the run (none: the plain-text body).
// A formatted message holds the formatted body first, then the attachments in the order
// chosen.
bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const MessageClient& client, const FormattedBody* formatted,
                           const Clock& clock, const DateTimeSeparators& separators);

// One client's message as the client's mail program shows it: every header decoded, the
// subject and body filled as the run fills them (made by the same assembly as the run's
// message, so any column the client's values hold fills here too), the sender and the
// Reply-To as the "From:" and "Reply-To:" fields name them, and the attachments by name and
// size (the client's own files where a path holds placeholders). What a run would send to
// that client now.
struct MessagePreview {
    QString from;     // "Office Mailer <office@example.com>"
    QString to;       // the client's address
    QString replyTo;  // "Front Desk <desk@example.com>"; empty: replies go to the sender
    QDateTime date;   // when the message would be written
    QString subject;  // filled
    QString body;     // filled: the plain-text body, or a formatted one's text part
    QString html;     // a formatted body's HTML part, filled; empty for plain text
    std::vector<net::InlinePicture> pictures;  // the files the HTML shows by Content-ID
    QStringList attachments;  // "terms.pdf (52,114 bytes)"; a file that is gone says so
};
MessagePreview PreviewMessage(const SendRunFields& fields, const MessageClient& client,
                              const FormattedBody* formatted, const Clock& clock,
                              const DateTimeSeparators& separators);

}  // namespace mail
