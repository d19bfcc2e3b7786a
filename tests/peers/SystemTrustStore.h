#pragma once

#include <QString>

namespace testpeers {

// Moves this process into a mount namespace of its own whose /etc/ssl/certs is a copy of the
// system's folder with the authority `caPem` added as Debian adds a local one: a .pem file and
// its hash link (openssl rehash). Nothing else changes, so whatever trusts the authority then
// found it the way a public root is found. Threads started earlier keep the old view. False,
// with the reason, when that is not possible (not root).
bool trustThroughSystemStoreOnly(const QString& caPem, QString* why);

}  // namespace testpeers
