#include "platform/os/ActivationEndpoint.h"

#include <unistd.h>
#include <QLocalServer>
#include <QLocalSocket>

namespace os {
namespace {

const QByteArray kRequest = "activate\n";
const QByteArray kAcknowledgement = "ok\n";

}  // namespace

ActivationEndpoint::ActivationEndpoint(qint32 token, std::function<void()> onRequest,
                                       QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)), onRequest_(std::move(onRequest)) {
    const QString name = nameFor(token);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The token is this process's id, so a socket left under the name can only belong to a
    // process that ended without cleaning up.
    if (!server_->listen(name)) {
        QLocalServer::removeServer(name);
        server_->listen(name);
    }
    connect(server_, &QLocalServer::newConnection, this, &ActivationEndpoint::serveNextConnection);
}

ActivationEndpoint::~ActivationEndpoint() { server_->close(); }

bool ActivationEndpoint::listening() const { return server_->isListening(); }

QString ActivationEndpoint::nameFor(qint32 token) {
    return QStringLiteral("tessaly-instance-%1-%2").arg(getuid()).arg(token);
}

void ActivationEndpoint::serveNextConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) {
                return;
            }
            if (socket->readLine(kRequest.size() + 1) == kRequest && onRequest_) {
                onRequest_();
            }
            socket->write(kAcknowledgement);
            socket->flush();
            socket->disconnectFromServer();
        });
    }
}

bool ActivationEndpoint::request(qint32 token, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(nameFor(token));
    if (!socket.waitForConnected(timeoutMs)) {
        return false;
    }
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        return false;
    }
    // Waits for the whole acknowledgement; each wait is bounded, and so is their number.
    QByteArray answer;
    for (int reads = 0; reads < 4 && !answer.endsWith('\n'); ++reads) {
        if (!socket.waitForReadyRead(timeoutMs)) {
            break;
        }
        answer += socket.readAll();
    }
    return answer == kAcknowledgement;
}

}  // namespace os
