#pragma once

#include "platform/net/SmtpError.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace net {

class MailMessage;

// Login: AUTH LOGIN with user name and password. OAuth2: AUTH OAUTHBEARER (RFC 7628) or, when
// only that is offered, XOAUTH2, with the user name and an access token, over TLS only.
enum class SmtpAuthentication { None, Login, OAuth2 };

// When a password may go out on a connection that is not encrypted. A server on this machine
// (a loopback address) is always exempt: the password never leaves it. Elsewhere the password
// is refused when the server offers no STARTTLS, unless `allowUnencrypted`; and a server that
// offered STARTTLS on an earlier connection and no longer does is refused in any case, since
// someone on the path may have removed the offer. Servers are named "host:port".
struct PasswordPolicy {
    bool allowUnencrypted = false;
    std::function<bool(const QString& server)> offeredStartTlsBefore;
    std::function<void(const QString& server)> rememberStartTls;
    // What the person can do, added to each refusal.
    QString unencryptedAdvice;
    QString withdrawnAdvice;
};

// A blocking SMTP client (RFC 5321) over one TCP connection, optionally carried by implicit
// TLS from the first byte. Every operation blocks until it is done or has failed; failures
// are thrown as SmtpError. Status texts are handed to the status handler synchronously,
// from inside the operation that raises them.
//
// When LOGIN authentication would send the password over a plain connection and the
// server offers STARTTLS, the connection is upgraded first (verified like implicit TLS);
// without STARTTLS the password policy decides, and a refusal fails Connect (Kind::Tls).
// OAuth2 sign-in never goes over a plain connection: without implicit TLS, STARTTLS is
// required and a server that does not offer it fails Connect.
//
// Round trips per message: with PIPELINING and CHUNKING (RFC 2920, RFC 3030) the envelope and
// the message go out together as RSET, MAIL, RCPT and BDAT ... LAST; with PIPELINING alone
// the envelope goes with DATA and the message follows; otherwise each command awaits its
// reply. Every reply is still judged on its own, so a refused step fails with its own text.
class SmtpClient {
public:
    using StatusHandler = std::function<void(const QString& text)>;
    // Gives the access token for OAuth2 sign-in. `renew` is true when the server refused the
    // token it gave last (535 or 454): it must then give a freshly refreshed one, or throw.
    using AccessTokenSource = std::function<QString(bool renew)>;

    static constexpr int kDefaultPort = 25;
    static constexpr int kDefaultConnectTimeoutMs = 30000;
    static constexpr int kDefaultReplyTimeoutMs = 60000;
    static constexpr int kMaxReplyLineLength = 16384;

    SmtpClient();
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    void setHost(const QString& host);
    QString host() const;
    void setPort(int port);
    int port() const;
    void setAuthentication(SmtpAuthentication type);
    SmtpAuthentication authentication() const;
    void setUsername(const QString& name);
    QString username() const;
    void setPassword(const QString& password);
    void setAccessTokenSource(AccessTokenSource source);
    void setUseEhlo(bool on);
    bool useEhlo() const;
    // Implicit TLS for every later connection.
    void setUseTls(bool on);
    bool useTls() const;
    void setPasswordPolicy(PasswordPolicy policy);

    void setStatusHandler(StatusHandler handler);
    void setConnectTimeoutMs(int ms);
    void setReplyTimeoutMs(int ms);

    // Opens the connection and greets the server. On failure the connection is closed.
    void connect();
    // One mail transaction on the open connection. A refused step fails with the server's
    // reply text (without its code); the connection stays open. A refused sign-in fails as
    // AuthenticationRefused. A message cut short while it was written (an attachment that
    // could no longer be read) releases the connection, so that the server never completes it.
    void send(const MailMessage& message);
    // True while the connection is open. Never probes the network: a connection that an
    // earlier read found closed by the server is released here ("Disconnected.").
    bool connected();
    // After a send that succeeded: the server's final reply ("250 ...") and the message's
    // Message-ID without its angle brackets.
    QString lastReply() const;
    QString lastMessageId() const;
    // May be called from another thread while an operation waits on the server: the
    // connection is shut down, so the operation fails at once as a closed connection.
    void interrupt();
    // Writes QUIT without waiting for the answer, then closes. Nothing when not open.
    void disconnect();

    // The mechanisms the server advertised in its EHLO reply, upper case, each once.
    QStringList advertisedMechanisms() const;
    bool authenticated() const;
    // True when the current connection is encrypted (implicit TLS or after STARTTLS).
    bool encrypted() const;

    // Adds a PEM file of certificate authorities trusted besides the system store, for every
    // client of this process. Meant for tests that run their own TLS server.
    static void addTrustedCaFile(const QString& path);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace net
