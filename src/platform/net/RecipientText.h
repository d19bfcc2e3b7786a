#pragma once

#include <QString>
#include <QStringList>

namespace net {

// The addresses named in a recipient text: items separated by commas or semicolons, each
// either a bare address or "Display Name <address>" (a quoted name may hold the separators).
// Blanks around items are dropped and empty items skipped. An item that holds a line break
// is returned whole (the message writer then refuses it).
QStringList addressesInRecipientText(const QString& text);

}  // namespace net
