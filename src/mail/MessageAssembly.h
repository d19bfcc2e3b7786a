#pragma once

#include "mail/ClientColumns.h"
#include "mail/FormattedBody.h"
#include "mail/Placeholders.h"

#include <QHash>
#include <QString>
#include <optional>

namespace db {
class Connection;
}
class MailTransport;
struct SendRunFields;

// The parts of a bulk message that stay the same for every client of a run: cleared
// message, content type ("Multipart/Mixed" with attachments, "Multipart/Alternative"
// without), subject as typed, and the sender as both address and display name.
void PrepareRunMessage(MailTransport& mail, const SendRunFields& fields);

// What a run prepares once for filling its messages: the formatted body rendered (none for
// a plain-text mailing), and the client table's other columns, read when the subject or body
// names a placeholder beyond the three of every mailing (and `connection` is given). Throws
// FormattedBodyError for a picture that cannot be read; database errors pass on.
struct RunFilling {
    std::optional<FormattedBody> formatted;
    ClientColumns columns;
};
RunFilling PrepareFilling(const SendRunFields& fields, db::Connection* connection);

// The parts of one client's message: the attachments in the order chosen, then one
// "text/plain" part with the body filled for `fullName` (its first and last name too, see
// MergeValues; no other column); then the client's address as the
// only recipient. An address holding a line break is not set (it would end the RCPT
// command early and smuggle the rest in as commands of its own): the answer is then false
// and the message still holds the previous recipient, so it must not be sent.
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

// The same for a client with the values of every placeholder (see MergeValues), and with a
// formatted body rendered once for the run (none: the plain-text body). A formatted message
// holds the formatted body first, then the attachments in the order chosen.
bool AssembleClientMessage(MailTransport& mail, const SendRunFields& fields,
                           const MessageClient& client, const FormattedBody* formatted,
                           const Clock& clock, const DateTimeSeparators& separators);
