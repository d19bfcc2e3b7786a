#include "platform/oauth/OAuthClient.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

namespace oauth {
namespace {

using Form = QList<std::pair<QString, QString>>;

constexpr int kMaxRedirectRequestBytes = 16 * 1024;
constexpr int kBrowserAnswerWaitMs = 2000;
constexpr int kDefaultPollSeconds = 5;
constexpr int kMaxDeviceWaitSeconds = 30 * 60;
constexpr int kDefaultLifetimeSeconds = 3600;

QList<QSslCertificate>& extraAuthorities() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Unguessable text from the system's cryptographic source: PKCE verifier and state.
QString randomText(int words) {
    QByteArray raw(words * int(sizeof(quint32)), Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(raw.data()), words);
    return QString::fromLatin1(base64Url(raw));
}

// application/x-www-form-urlencoded, every reserved character escaped (a '+' in a token or an
// address must not turn into a blank).
QByteArray encoded(const Form& form) {
    QByteArray text;
    for (const auto& [name, value] : form) {
        if (!text.isEmpty()) text += '&';
        text += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return text;
}

void requireHttps(const QUrl& url) {
    if (url.scheme() != QLatin1String("https")) {
        throw SignInError(
            "The sign-in address " + url.toString().toStdString() + " does not use https.", false);
    }
}

struct HttpAnswer {
    int status = 0;
    QJsonObject body;
};

HttpAnswer postForm(const QUrl& url, const Form& form) {
    requireHttps(url);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(OAuthClient::kRequestTimeoutMs);
    // Adding any authority, even none, ends Qt's lookup of the system's roots on demand.
    if (!extraAuthorities().isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraAuthorities());
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = manager.post(request, encoded(form));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = QJsonDocument::fromJson(reply->readAll()).object();
    const QString failure = reply->errorString();
    reply->deleteLater();
    if (answer.status == 0) {
        throw SignInError("The sign-in server " + url.host().toStdString() +
                              " could not be reached: " + failure.toStdString(),
                          false);
    }
    return answer;
}

[[noreturn]] void refusedBy(const QJsonObject& body) {
    const QString reason = body.value(QLatin1String("error_description")).toString();
    const QString code = body.value(QLatin1String("error")).toString();
    throw SignInError(
        ("The sign-in was refused: " + (reason.isEmpty() ? code : reason)).toStdString(), true);
}

Tokens tokensFrom(const HttpAnswer& answer, const QString& previousRefreshToken = {}) {
    const QString access = answer.body.value(QLatin1String("access_token")).toString();
    if (answer.status != 200 || access.isEmpty()) refusedBy(answer.body);
    const int lifetime =
        answer.body.value(QLatin1String("expires_in")).toInt(kDefaultLifetimeSeconds);
    const QString refresh = answer.body.value(QLatin1String("refresh_token")).toString();
    return {access, refresh.isEmpty() ? previousRefreshToken : refresh,
            QDateTime::currentDateTimeUtc().addSecs(lifetime)};
}

// Ends `loop` when the person cancels; throws when they have.
void endOnCancel(const SignInCancel* cancel, QEventLoop& loop) {
    if (!cancel) return;
    if (cancel->requested()) throw SignInCancelled();
    QObject::connect(cancel, &SignInCancel::cancelled, &loop, &QEventLoop::quit);
}

void throwIfCancelled(const SignInCancel* cancel) {
    if (cancel && cancel->requested()) throw SignInCancelled();
}

void pause(int ms, const SignInCancel* cancel) {
    QEventLoop loop;
    endOnCancel(cancel, loop);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    throwIfCancelled(cancel);
}

void answerBrowser(QTcpSocket* socket, const char* status, const QString& text) {
    const QByteArray page =
        "<!DOCTYPE html><html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    socket->write(QByteArray("HTTP/1.1 ") + status +
                  "\r\nContent-Type: text/html; charset=utf-8\r\n" + "Content-Length: " +
                  QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
    // The listener goes as soon as the answer is in: the page must be out before then.
    socket->waitForBytesWritten(kBrowserAnswerWaitMs);
    socket->disconnectFromHost();
}

// The query of the first request to "/" that carries a code or an error: the provider's
// redirect, passed on by the browser. Other requests (an icon, say) get 404.
std::optional<QUrlQuery> awaitRedirect(const QList<QTcpServer*>& servers, int waitMs,
                                       const SignInCancel* cancel) {
    std::optional<QUrlQuery> result;
    QEventLoop loop;
    endOnCancel(cancel, loop);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    auto takeRequest = [&](QTcpSocket* socket) {
        const QByteArray head = socket->peek(kMaxRedirectRequestBytes);
        if (!head.contains("\r\n\r\n") && head.size() < kMaxRedirectRequestBytes) return;
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QUrl target(QString::fromLatin1(requestLine.value(1)));
        // The redirect's query is form-encoded (RFC 6749, appendix B): a '+' stands for a blank.
        const QUrlQuery query(
            target.query(QUrl::FullyEncoded).replace(QLatin1Char('+'), QLatin1String("%20")));
        if (requestLine.value(0) != "GET" || target.path() != QLatin1String("/") ||
            !(query.hasQueryItem(QStringLiteral("code")) ||
              query.hasQueryItem(QStringLiteral("error")))) {
            answerBrowser(socket, "404 Not Found", QStringLiteral("Not found."));
            return;
        }
        answerBrowser(
            socket, "200 OK",
            QStringLiteral("Sign-in finished. You can close this page and return to Tessaly."));
        if (!result) result = query;
        loop.quit();
    };
    for (QTcpServer* server : servers) {
        QObject::connect(server, &QTcpServer::newConnection, &loop, [server, takeRequest, &loop] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, &loop,
                                 [socket, takeRequest] { takeRequest(socket); });
            }
        });
    }
    loop.exec();
    throwIfCancelled(cancel);
    return result;
}

}  // namespace

void SignInCancel::cancel() {
    requested_ = true;
    emit cancelled();
}

OAuthClient::OAuthClient(Endpoints endpoints, ClientRegistration registration)
    : endpoints_(std::move(endpoints)), registration_(std::move(registration)) {}

Tokens OAuthClient::signInWithBrowser(const QString& account, const BrowserLauncher& openBrowser,
                                      int waitMs) const {
    requireHttps(endpoints_.authorize);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        throw SignInError(
            "No local port could be opened for the sign-in: " + server.errorString().toStdString(),
            false);
    }
    // "localhost" may reach the IPv6 loopback first: listen there too when the port is free.
    QTcpServer server6;
    server6.listen(QHostAddress::LocalHostIPv6, server.serverPort());

    const QString redirect = QStringLiteral("http://localhost:%1/").arg(server.serverPort());
    const QString verifier = randomText(8);
    const QString state = randomText(4);
    const QString challenge = QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    QUrl url = endpoints_.authorize;
    url.setQuery(QString::fromLatin1(encoded({{"client_id", registration_.clientId},
                                              {"response_type", "code"},
                                              {"redirect_uri", redirect},
                                              {"scope", endpoints_.scope},
                                              {"code_challenge", challenge},
                                              {"code_challenge_method", "S256"},
                                              {"state", state},
                                              {"login_hint", account}})),
                 QUrl::StrictMode);
    if (!openBrowser(url)) throw NoBrowser();

    const std::optional<QUrlQuery> answer = awaitRedirect({&server, &server6}, waitMs, cancel_);
    if (!answer) throw SignInError("The sign-in in the browser was not finished in time.", false);
    if (answer->queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state) {
        throw SignInError("The browser's answer does not belong to this sign-in.", false);
    }
    if (answer->hasQueryItem(QStringLiteral("error"))) {
        QJsonObject body;
        for (const char* name : {"error", "error_description"}) {
            body.insert(QLatin1String(name),
                        answer->queryItemValue(QLatin1String(name), QUrl::FullyDecoded));
        }
        refusedBy(body);
    }
    Form form{{"grant_type", "authorization_code"},
              {"code", answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)},
              {"redirect_uri", redirect},
              {"client_id", registration_.clientId},
              {"code_verifier", verifier}};
    if (!registration_.clientSecret.isEmpty())
        form.append({"client_secret", registration_.clientSecret});
    return tokensFrom(postForm(endpoints_.token, form));
}

Tokens OAuthClient::signInWithDeviceCode(const DevicePromptHandler& showPrompt) const {
    if (endpoints_.device.isEmpty())
        throw SignInError("This provider offers no sign-in by code.", false);
    const HttpAnswer started = postForm(
        endpoints_.device, {{"client_id", registration_.clientId}, {"scope", endpoints_.scope}});
    const QString deviceCode = started.body.value(QLatin1String("device_code")).toString();
    if (started.status != 200 || deviceCode.isEmpty()) refusedBy(started.body);
    QString verification = started.body.value(QLatin1String("verification_uri")).toString();
    if (verification.isEmpty())
        verification = started.body.value(QLatin1String("verification_url")).toString();
    showPrompt({started.body.value(QLatin1String("user_code")).toString(), QUrl(verification),
                started.body.value(QLatin1String("message")).toString()});

    int interval = started.body.value(QLatin1String("interval")).toInt(kDefaultPollSeconds);
    const int lifetime =
        std::min(started.body.value(QLatin1String("expires_in")).toInt(900), kMaxDeviceWaitSeconds);
    const QDateTime deadline = QDateTime::currentDateTimeUtc().addSecs(lifetime);
    Form form{{"grant_type", "urn:ietf:params:oauth:grant-type:device_code"},
              {"device_code", deviceCode},
              {"client_id", registration_.clientId}};
    if (!registration_.clientSecret.isEmpty())
        form.append({"client_secret", registration_.clientSecret});
    while (QDateTime::currentDateTimeUtc() < deadline) {
        pause(interval * 1000, cancel_);
        const HttpAnswer answer = postForm(endpoints_.token, form);
        const QString error = answer.body.value(QLatin1String("error")).toString();
        if (error == QLatin1String("authorization_pending")) continue;
        if (error == QLatin1String("slow_down")) {
            interval += kDefaultPollSeconds;
            continue;
        }
        return tokensFrom(answer);
    }
    throw SignInError("The sign-in code expired before it was used.", true);
}

Tokens OAuthClient::refresh(const QString& refreshToken) const {
    Form form{{"grant_type", "refresh_token"},
              {"refresh_token", refreshToken},
              {"client_id", registration_.clientId},
              {"scope", endpoints_.scope}};
    if (!registration_.clientSecret.isEmpty())
        form.append({"client_secret", registration_.clientSecret});
    return tokensFrom(postForm(endpoints_.token, form), refreshToken);
}

void OAuthClient::addTrustedCaFile(const QString& path) {
    extraAuthorities() << QSslCertificate::fromPath(path, QSsl::Pem);
}

}  // namespace oauth
