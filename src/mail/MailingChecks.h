#pragma once

#include "mail/SendLog.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace mail {

struct SendRunFields;

// A bracketed word of the placeholder shape: letters, digits and "_", no lower-case letter,
// at least one letter ("[COMPANY]", "[ID2]"; not "[1]", "[sic]" or "[see below]"). Only words
// of this shape are checked against the placeholders there are; any other bracketed text goes
// out as typed.
bool HasPlaceholderShape(const QString& name);

// The names (without brackets) of the placeholder-shaped words of the subject, the body (the
// formatted one when there is one) and the attachment paths that name no placeholder of a
// client table of `columns`, in order, each once.
QStringList UnknownPlaceholders(const SendRunFields& fields, const QStringList& columns);

// "The placeholder [FULNAME] names nothing, so nothing was sent. The placeholders there
// are: ..." (for several: "The placeholders [A] and [B] name nothing, ...").
QString UnknownPlaceholdersMessage(const QStringList& unknown, const QStringList& columns);

// "The placeholder [URGENT] names nothing. The placeholders there are: ...\r\rSend it as
// typed? No sends nothing." (for several: "The placeholders [A] and [B] name nothing. ...
// Send them as typed? ...").
QString UnknownPlaceholdersQuestion(const QStringList& unknown, const QStringList& columns);

// The names of the placeholders beyond the three of every mailing that the subject or the
// body (the formatted one when there is one) names, in order, each once.
QStringList PlaceholdersToFill(const SendRunFields& fields);

// Those of `names` (from PlaceholdersToFill) that are empty or blank in `named` (a client's
// values, see NamedValuesFor), in order. Read once per mailing, checked per client.
QStringList EmptyPlaceholders(const QStringList& names, const QHash<QString, QString>& named);

// True when a typed attachment path holds a placeholder: each client then gets its own file.
bool IsClientAttachment(const QString& path);

// One client's attachments, filled from its values: the files, or why it cannot have them.
struct ClientFiles {
    QList<mail::LoggedAttachment> files;  // path as filled, digest of its content
    QString fault;                        // empty: every file is there and may be sent
};

// Fills every attachment path that holds placeholders with the client's values (`named`, and
// FULLNAME, DATE and TIME); paths without one stay as typed. The folder the operator chose is
// the part of the path before its first placeholder, up to its last "/" (none: the working
// folder); a filled path must stay in it: a value holding "/" or "..", a path that resolves
// (through links) outside the folder, and an empty value are refused, as is a file that is not
// there or cannot be read.
ClientFiles FillClientAttachments(const QStringList& typed, const QHash<QString, QString>& named,
                                  const QString& fullName, const QString& date,
                                  const QString& time);

}  // namespace mail
