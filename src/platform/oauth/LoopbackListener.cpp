#include "platform/oauth/LoopbackListener.h"

#include "platform/oauth/OAuthClient.h"
#include "platform/oauth/OAuthTexts.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

namespace oauth {
namespace {

constexpr int kFinalPageWaitMs = 2000;

// The pages the browser shows are read at once by the person signing in: in the language of
// the installed translations (the command-line tools install none).
QString pageText(const char* text) { return QCoreApplication::translate(kTextContext, text); }

const char kNotForThisSignIn[] = QT_TRANSLATE_NOOP(
    "oauth",
    "This page is not for this sign-in: it does not carry the sign-in's own mark. If you are "
    "signing in to Tessaly, finish the sign-in in the browser window Tessaly opened.");

QByteArray page(const char* status, const QString& text) {
    const QByteArray body =
        "<!DOCTYPE html><html><head><meta "
        "charset=\"utf-8\"><title>Tessaly</title></head><body><p>" +
        text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    return QByteArray("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Answers and closes; the socket goes once the answer is out (see take()).
void answer(QTcpSocket* socket, const char* status, const QString& text) {
    socket->write(page(status, text));
    socket->disconnectFromHost();
}

std::unique_ptr<QTcpServer> listenOn(const QHostAddress& address, quint16 port) {
    auto server = std::make_unique<QTcpServer>();
    server->setMaxPendingConnections(LoopbackListener::kMaxConnections);
    if (!server->listen(address, port)) return nullptr;
    return server;
}

}  // namespace

LoopbackListener::LoopbackListener(const QString& host) : host_(host) {
    const bool byName = host == QLatin1String("localhost");
    server_ = listenOn(byName ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(host), 0);
    if (!server_) {
        throw SignInError(QString::fromLatin1(kNoLocalPort).arg(host).toStdString(),
                          SignInError::Kind::Unreachable);
    }
    // "localhost" may reach the IPv6 loopback first: listen there too when the port is free.
    if (byName) server6_ = listenOn(QHostAddress::LocalHostIPv6, server_->serverPort());
}

LoopbackListener::~LoopbackListener() = default;

QString LoopbackListener::redirectUri() const {
    return QStringLiteral("http://%1:%2/").arg(host_).arg(server_->serverPort());
}

std::optional<QUrlQuery> LoopbackListener::awaitRedirect(const QString& state, int waitMs,
                                                         const SignInCancel* cancel) {
    QEventLoop loop;
    if (cancel) {
        if (cancel->requested()) return std::nullopt;
        QObject::connect(cancel, &SignInCancel::cancelled, &loop, &QEventLoop::quit);
    }
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    for (QTcpServer* server : {server_.get(), server6_.get()}) {
        if (!server) continue;
        QObject::connect(server, &QTcpServer::newConnection, &loop, [this, server, state, &loop] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                if (!take(socket)) continue;
                QObject::connect(socket, &QTcpSocket::readyRead, &loop,
                                 [this, socket, state, &loop] {
                                     judge(socket, state);
                                     if (answer_) loop.quit();
                                 });
            }
        });
    }
    loop.exec();
    // Nobody else is let in once the redirect is here; the browser that brought it stays.
    for (QTcpServer* server : {server_.get(), server6_.get()})
        if (server) server->close();
    return answer_;
}

// A new connection: bounded in number, in the bytes it may send and in the time it may take.
bool LoopbackListener::take(QTcpSocket* socket) {
    if (open_ >= kMaxConnections) {
        socket->abort();
        socket->deleteLater();
        return false;
    }
    ++open_;
    QObject::connect(socket, &QObject::destroyed, socket->parent(), [this] { --open_; });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->setReadBufferSize(kMaxRequestBytes + 1);
    QTimer::singleShot(kRequestTimeMs, socket, [this, socket] {
        if (socket == browser_) return;
        socket->abort();
        socket->deleteLater();
    });
    return true;
}

void LoopbackListener::judge(QTcpSocket* socket, const QString& state) {
    if (socket == browser_ || socket->state() != QAbstractSocket::ConnectedState) return;
    const QByteArray head = socket->peek(kMaxRequestBytes + 1);
    if (!head.contains("\r\n\r\n")) {
        if (head.size() > kMaxRequestBytes)
            answer(socket, "431 Request Header Fields Too Large",
                   pageText(QT_TRANSLATE_NOOP("oauth", "Too large.")));
        return;
    }
    const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    // The redirect's query is form-encoded (RFC 6749, appendix B): a '+' stands for a blank.
    const QUrlQuery query(
        target.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QLatin1String("%20")));
    const bool redirect =
        requestLine.value(0) == "GET" && target.path() == QLatin1String("/") &&
        (query.hasQueryItem(QStringLiteral("code")) || query.hasQueryItem(QStringLiteral("error")));
    if (!redirect) {
        answer(socket, "404 Not Found", pageText(QT_TRANSLATE_NOOP("oauth", "Not found.")));
        return;
    }
    if (answer_ || query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
        answer(socket, "400 Bad Request", pageText(kNotForThisSignIn));
        return;
    }
    answer_ = query;
    browser_ = socket;
}

void LoopbackListener::tellBrowser(const QString& text) {
    if (!browser_) return;
    browser_->write(page("200 OK", text));
    // The listener goes right after this: the page must be out before then.
    browser_->waitForBytesWritten(kFinalPageWaitMs);
    browser_->disconnectFromHost();
}

}  // namespace oauth
