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

    explicit AiosmtpdPeer(Tls tls = Tls::None, const QString& certificate = {}, const QString& key = {});
    bool start(QString* error);
    int port() const { return process_->port(); }

    static constexpr const char* kUser = "mailer";
    static constexpr const char* kPassword = "s3cret-Pa55";

    // The received messages' files (exact bytes), oldest first.
    QStringList messageFiles() const;
    QByteArray messageBytes(int index) const;
    // Envelope and session facts of message `index`: mail_from, rcpt_tos, client_port,
    // authenticated, tls.
    QJsonObject envelope(int index) const;
    // Every AUTH attempt: client_port, mechanism, login, success, tls.
    QList<QJsonObject> authAttempts() const;

private:
    QTemporaryDir out_;
    std::unique_ptr<PeerProcess> process_;
};

// The scripted fault peer: `scriptJson` as described in scripted_smtp_peer.py. Everything the
// client sent is in record().
class ScriptedPeer {
public:
    // With `tls`, the peer speaks implicit TLS with the test PKI's localhost certificate.
    explicit ScriptedPeer(const QString& scriptJson, bool tls = false);
    bool start(QString* error);
    int port() const { return process_->port(); }
    QByteArray record() const;

private:
    QTemporaryDir dir_;
    std::unique_ptr<PeerProcess> process_;
};

}  // namespace testpeers
