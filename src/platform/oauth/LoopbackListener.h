#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <memory>
#include <optional>

namespace oauth {

class SignInCancel;

// The loopback end of a browser sign-in (RFC 8252, 7.3): a small HTTP listener on a free port
// that waits for the provider's redirect. Any local process can reach it, so it takes only
// the request that carries this sign-in's `state`; every other request gets a page of its
// own and the listener goes on waiting. Requests are bounded in size and time, and so is the
// number of connections open at once.
class LoopbackListener {
public:
    static constexpr int kMaxRequestBytes = 16 * 1024;
    static constexpr int kRequestTimeMs = 10000;
    static constexpr int kMaxConnections = 16;

    // Listens on `host`: an IP literal, or "localhost" (then on both loopback addresses, since
    // a browser may try either). Throws SignInError when no port can be had.
    explicit LoopbackListener(const QString& host);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // "http://<host>:<port>/".
    QString redirectUri() const;

    // The query of the first redirect to "/" with this `state` and a code or an error; empty
    // when none came within `waitMs`, or when `cancel` was cancelled first. The browser that
    // brought it waits for tellBrowser().
    std::optional<QUrlQuery> awaitRedirect(const QString& state, int waitMs,
                                           const SignInCancel* cancel = nullptr);

    // The page the browser of the redirect shows: what became of the sign-in.
    void tellBrowser(const QString& text);

private:
    bool take(QTcpSocket* socket);
    void judge(QTcpSocket* socket, const QString& state);

    QString host_;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTcpServer> server6_;
    int open_ = 0;
    std::optional<QUrlQuery> answer_;
    QPointer<QTcpSocket> browser_;
};

}  // namespace oauth
