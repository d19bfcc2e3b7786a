#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace net {

// The addresses named in a recipient text: items separated by commas or semicolons, each
// either a bare address or "Display Name <address>" (a quoted name may hold the separators).
// Blanks around items are dropped and empty items skipped. An item that holds a line break
// is returned whole (the message writer then refuses it).
QStringList addressesInRecipientText(const QString& text);

// Why `address` cannot stand alone between the angle brackets of MAIL FROM or RCPT TO; empty
// when it can. An address that is empty or holds a blank, a control character or one of
// "<", ">", ",", ";" could end the command's address early, add parameters to the command or
// name several mailboxes, so it is refused.
QString envelopeAddressFault(const QString& address);

// The one address that `text` names ("address" or "Display Name <address>"). When the text
// names none, several, or one that envelopeAddressFault() refuses: an empty text, and the
// reason in `why`.
QString singleAddressInRecipientText(const QString& text, QString& why);

// One mailbox as RFC 5322 writes it: "address", "<address>" or "Display Name <address>",
// the name possibly quoted or encoded (RFC 2047). Read by GMime's address parser in its
// strict mode.
struct Mailbox {
    QString displayName;  // decoded; empty when the text gave none
    QString address;
};

// The one mailbox that `text` is. When it is none, several, a group, or one whose address
// envelopeAddressFault() refuses: nothing, and the reason in `why` (e.g. "it names 2
// mailboxes"). The split into items is the recipient text's, so that GMime's leniency
// (an unquoted comma in a name, text after a semicolon dropped) never lets a second
// mailbox through.
std::optional<Mailbox> parseMailbox(const QString& text, QString& why);

}  // namespace net
