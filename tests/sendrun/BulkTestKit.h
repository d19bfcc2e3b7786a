#pragma once

// Real parts for bulk-mailing tests: the settings record that sends to a loopback peer, the
// bulk SMTP peer, and a machine settings file whose echo host the reachability check uses.
// The database itself is a testsupport::ScratchDatabase.

#include "ScratchDatabase.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

// Readable strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace testpeers {
class PeerProcess;
}

namespace bulktest {

// A settings record for a peer on 127.0.0.1 without TLS or sign-in; the port is the test's.
testsupport::SetupRow loopbackSetup();

// Points the machine settings (XDG_CONFIG_DIRS) at `dir` and stores EchoHost there.
void useMachineSettings(const QString& dir, const QString& echoHost);

// The bulk SMTP peer (bulk_smtp_peer.py) with its options; stopped when destroyed.
class BulkPeer {
public:
    explicit BulkPeer(const QStringList& options = {});
    ~BulkPeer();
    bool start(QString* error);
    int port() const;

    struct Message {
        QString mailFrom;
        QStringList rcptTos;
        QString file;      // the received bytes
        QJsonObject mime;  // Python's e-mail parser's reading of them
    };
    // Every accepted message, oldest first.
    QList<Message> messages() const;
    int messageCount() const;
    // The files of the accepted messages (the bytes received), oldest first; unparsed.
    QStringList messageFiles() const;
    // The AUTH attempts a peer started with --refuse-auth or --accept-auth answered.
    int authAttempts() const;

private:
    QTemporaryDir out_;
    std::unique_ptr<testpeers::PeerProcess> process_;
};

// The decoded content of part `index` of a parsed message.
QByteArray partContent(const QJsonObject& mime, int index);

}  // namespace bulktest
