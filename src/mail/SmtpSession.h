#pragma once

#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <QString>
#include <exception>
#include <functional>

namespace mail {

// The warning both mail windows show instead of their own error text when IsSmtpTimeout holds.
inline constexpr const char* kSmtpTimeoutWarning = QT_TRANSLATE_NOOP(
    "mail",
    "The connection has timed out, please check your firewall settings to ensure the smtp port "
    "is open, and check your smtp settings are correct.");

// A window's SMTP client with its secure transport: configured by SetUpSmtpSession, then used
// through Connect, Send, Connected and Disconnect. Failures are thrown (net::SmtpError, or
// std::runtime_error for the port conversion error) with the message the operator sees.
class SmtpSession {
public:
    using StatusHandler = std::function<void(const QString& text)>;

    SmtpSession();

    // The six steps: host unchanged; "Simple Login" (exactly) chooses LOGIN, the two OAuth
    // types (exactly) sign in with the account's access token, anything else none; secure
    // attaches implicit TLS (false changes nothing); the port text read as a whole number, else
    // "'<text>' is not a valid integer value for the Port setting" (earlier steps stay in
    // effect); user name and password taken only when not empty. Then the password policy
    // (PasswordProtection.h) is read afresh for the client.
    void SetUpSmtpSession(const QString& host, const QString& authenticationType, bool secure,
                          const QString& port, const QString& userName, const QString& password);

    void Connect();
    void Send(const net::MailMessage& message);
    bool Connected();
    void Disconnect();

    // Receives the status texts ("Connecting to 127.0.0.1.", "Encoding text", ...).
    void setOnStatus(StatusHandler handler);

    // The client itself, for time limits in tests and for inspection.
    net::SmtpClient& client() { return client_; }
    const net::SmtpClient& client() const { return client_; }

private:
    net::SmtpClient client_;
    StatusHandler onStatus_;  // the client's status lines, and a sign-in's pauses beside them
};

// True when the failure is a connection that timed out: the attempt to connect ran out of
// time, or the system gave up on the connection (ETIMEDOUT). Told by the error's system code,
// never by its words, which follow the locale ("Connection timed out", "Die Wartezeit für
// die Verbindung ist abgelaufen"). A reply that is late ("Read timed out.") is not one.
bool IsSmtpTimeout(const std::exception& error);

// The port text read as the settings store it: leading blanks and a sign allowed, then digits
// only. Throws std::runtime_error("'<text>' is not a valid integer value for the Port setting")
// otherwise.
int portFromText(const QString& text);

}  // namespace mail
