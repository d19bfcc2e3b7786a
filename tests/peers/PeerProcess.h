#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testpeers {

// Path of a script in tests/peers.
QString peerScript(const QString& name);

// A test peer script run with /usr/bin/python3 (Debian's, which has python3-aiosmtpd). It
// prints "READY <port>" once it listens. The peer is killed when this object goes.
class PeerProcess {
public:
    PeerProcess(const QString& script, const QStringList& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the peer and waits (at most 20 s) for its READY line. False with `error` set
    // when it does not come.
    bool start(QString* error);
    // More arguments for the next start().
    void addArguments(const QStringList& arguments) { arguments_ += arguments; }
    int port() const { return port_; }
    void stop();

private:
    QString script_;
    QStringList arguments_;
    QProcess process_;
    int port_ = 0;
};

// Runs mime_summary.py on a message file: Python's own parser's reading of it.
QJsonObject mimeSummary(const QString& messageFile);

// Readers of a part of that summary: its structure as "type(child,child)" (e.g.
// "multipart/alternative(text/plain,text/html)"), its child at `index`, and a text part's
// decoded text with LF line ends.
QString mimeShape(const QJsonObject& part);
QJsonObject mimeChild(const QJsonObject& part, int index);
QString mimeText(const QJsonObject& part);

}  // namespace testpeers
