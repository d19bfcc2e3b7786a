#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

namespace os {

// The way a refused start asks the admitted instance to come forward. The admitted instance
// listens on a local socket named after its token (the value it stored in the instance
// record); the refused one connects, sends one request line and waits, for a bounded time,
// for the acknowledgement. Only processes of the same user can connect.
//
// Wire format: the client sends "activate\n"; the server runs its handler and answers "ok\n".
//
// The socket is a file in the temporary folder. It is removed when the endpoint is
// destroyed, and also when SIGTERM, SIGINT or SIGHUP ends the process (where no other handler
// was set for them): the signal still ends the process, as it would have. A socket left by a
// process that was killed otherwise is replaced by the next endpoint of the same name.
class ActivationEndpoint : public QObject {
    Q_OBJECT
public:
    // Starts listening at once; `onRequest` runs on this object's thread for every request.
    ActivationEndpoint(qint32 token, std::function<void()> onRequest, QObject* parent = nullptr);
    ~ActivationEndpoint() override;

    bool listening() const;

    // The socket name of the instance with `token`.
    static QString nameFor(qint32 token);

    // Asks the instance with `token` to come forward; true when it acknowledged within
    // `timeoutMs`. Blocks the caller; needs no event loop.
    static bool request(qint32 token, int timeoutMs);

private:
    void serveNextConnection();

    QLocalServer* server_;
    std::function<void()> onRequest_;
    QByteArray socketPath_;  // empty while not listening
};

}  // namespace os
