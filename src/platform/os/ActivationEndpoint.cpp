#include "platform/os/ActivationEndpoint.h"

#include <signal.h>
#include <sys/un.h>
#include <unistd.h>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstring>

namespace os {
namespace {

const QByteArray kRequest = "activate\n";
const QByteArray kAcknowledgement = "ok\n";

// The signals that end the program at once and would otherwise leave its socket behind.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The socket file to remove when an ending signal arrives; empty when there is none. Written
// only while those signals are blocked, read only by the handler.
char socketToRemove[sizeof(sockaddr_un::sun_path)] = {};

// Removes the socket, then lets the signal end the process as it would have (the handler
// is reset to the default on entry). unlink and raise are safe in a signal handler.
void removeSocketAndEnd(int signal) {
    if (socketToRemove[0] != '\0') {
        unlink(socketToRemove);
    }
    raise(signal);
}

// Runs `change` with the ending signals blocked, so that the handler never sees a path half
// written.
template <typename Change>
void withEndingSignalsBlocked(Change change) {
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int signal : kEndingSignals) {
        sigaddset(&ending, signal);
    }
    pthread_sigmask(SIG_BLOCK, &ending, &previous);
    change();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// Removes `path` when the process is ended by an ending signal whose action is the default.
void removeOnEndingSignals(const QByteArray& path) {
    if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof(socketToRemove)) {
        return;
    }
    withEndingSignalsBlocked([&] {
        std::memcpy(socketToRemove, path.constData(), path.size() + 1);
        for (int signal : kEndingSignals) {
            struct sigaction current {};
            sigaction(signal, nullptr, &current);
            if (current.sa_handler != SIG_DFL && current.sa_handler != removeSocketAndEnd) {
                continue;  // someone else handles it (or ignores it): leave it to them
            }
            struct sigaction action {};
            action.sa_handler = removeSocketAndEnd;
            action.sa_flags = SA_RESETHAND | SA_NODEFER;
            sigemptyset(&action.sa_mask);
            sigaction(signal, &action, nullptr);
        }
    });
}

// The socket is gone by other means: the handler must not remove a later file of that name.
void forgetSocket(const QByteArray& path) {
    withEndingSignalsBlocked([&] {
        if (path == QByteArray(socketToRemove)) {
            socketToRemove[0] = '\0';
        }
    });
}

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
    if (server_->isListening()) {
        socketPath_ = QFile::encodeName(server_->fullServerName());
        removeOnEndingSignals(socketPath_);
    }
    connect(server_, &QLocalServer::newConnection, this, &ActivationEndpoint::serveNextConnection);
}

ActivationEndpoint::~ActivationEndpoint() {
    forgetSocket(socketPath_);
    server_->close();
}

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
