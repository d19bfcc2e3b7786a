#pragma once

#include "PeerProcess.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testpeers {

// aiosmtpd on 127.0.0.1 with AUTH LOGIN/PLAIN for `user`/`password`; optionally implicit TLS
// or STARTTLS with the test PKI's localhost certificate (or another pair given).
class AiosmtpdPeer {
public:
    enum class Tls { None, Implicit, StartTls };

    explicit AiosmtpdPeer(Tls tls = Tls::None, const QString& certificate = {},
                          const QString& key = {}, const QStringList& excludedMechanisms = {});
    // Where the next start() listens instead of 127.0.0.1 and a free port.
    void listenAt(const QString& address, int port = 0);
    bool start(QString* error);
    // The access tokens XOAUTH2 and OAUTHBEARER accept from now on (none at start).
    void acceptTokens(const QStringList& tokens);
    // The file of accepted tokens, one a line, read at every attempt.
    QString tokensFile() const;
    // Every sign-in from now on, LOGIN and tokens alike, is refused with `reply`.
    void refuseSignIns(const QString& reply);
    int port() const { return process_->port(); }

    static constexpr const char* kUser = "mailer";
    static constexpr const char* kPassword = "s3cret-Pa55";

    // The received messages' files (exact bytes), oldest first.
    QStringList messageFiles() const;
    QByteArray messageBytes(int index) const;
    // Envelope and session facts of message `index`: mail_from, rcpt_tos, client_port,
    // authenticated, tls.
    QJsonObject envelope(int index) const;
    // Every AUTH attempt: client_port, mechanism, login, success, tls (and token for OAuth).
    QList<QJsonObject> authAttempts() const;

private:
    QTemporaryDir out_;
    std::unique_ptr<PeerProcess> process_;
};

// The OAuth 2.0 identity server of identity_server.py over HTTPS with the test PKI's localhost
// certificate; client ID "test-client". Access tokens it issues are appended to
// `issuedTokensFile` (give it an AiosmtpdPeer's tokensFile() so that the peer accepts them).
class IdentityServer {
public:
    explicit IdentityServer(const QString& issuedTokensFile);
    bool start(QString* error);
    int port() const { return process_->port(); }
    // "https://localhost:<port>" followed by `path`.
    QString url(const QString& path) const;
    // How it behaves from the next request on: lifetime, revoked, deny, account, wrong_state,
    // faults, retry_after, device_expires_in, device_never_approved (identity_server.py).
    void control(const QJsonObject& settings);
    // Every request: time, path, and for the token endpoint grant_type, scope, refresh_token,
    // client_secret and the fault served.
    QList<QJsonObject> requests() const;
    int grants(const QString& grantType) const;

private:
    QTemporaryDir out_;
    std::unique_ptr<PeerProcess> process_;
};

// The scripted fault peer: `scriptJson` as described in scripted_smtp_peer.py. Everything the
// client sent is in record().
class ScriptedPeer {
public:
    // Implicit: the peer speaks TLS from the first byte; StartTls: it can go over to TLS when
    // its script says so. Both with the test PKI's localhost certificate.
    enum class Tls { None, Implicit, StartTls };

    explicit ScriptedPeer(const QString& scriptJson, Tls tls = Tls::None);
    bool start(QString* error);
    int port() const { return process_->port(); }
    QByteArray record() const;
    // One entry per round trip: the verbs the peer answered at once, e.g. "RSET MAIL RCPT BDAT".
    QStringList turns() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<PeerProcess> process_;
};

// Postfix's smtp-sink on 127.0.0.1: takes every message and keeps none. Offers PIPELINING
// but not CHUNKING.
class SinkPeer {
public:
    SinkPeer();
    ~SinkPeer();
    SinkPeer(const SinkPeer&) = delete;
    SinkPeer& operator=(const SinkPeer&) = delete;

    // Starts smtp-sink and waits (at most 5 s) until it accepts connections.
    bool start(QString* error);
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

}  // namespace testpeers
