#pragma once

#include <QString>
#include <QStringList>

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

}  // namespace net
