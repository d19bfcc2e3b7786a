#pragma once

#include "platform/net/SmtpClient.h"

#include <QString>

namespace mail {

// The caption of the settings window's check box, also named in the refusal's advice.
inline constexpr const char* kAllowUnencryptedPasswordCaption =
    QT_TRANSLATE_NOOP("mail", "Allow the password without encryption");

// The person's explicit choice to send the Simple Login password over a connection that is
// not encrypted, kept per user in the user's settings file (QSettings, user scope,
// organisation and application "Tessaly"), never in the database:
//
//   [Mail]
//   AllowPasswordWithoutEncryption=true
//
// Off unless set.
bool passwordWithoutEncryptionAllowed();
void setPasswordWithoutEncryptionAllowed(bool allowed);

// The servers ("host:port", one a line) that offered STARTTLS on an earlier connection:
// $XDG_STATE_HOME/tessaly/starttls-servers, beside the send log.
QString startTlsServersPath();

// The policy a session's client applies before it sends a password: the person's choice,
// the remembered servers, and what to do when it refuses.
net::PasswordPolicy passwordPolicy();

}  // namespace mail
