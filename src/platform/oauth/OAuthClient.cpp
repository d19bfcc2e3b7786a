#include "platform/oauth/OAuthClient.h"

#include "platform/oauth/LoopbackListener.h"
#include "platform/oauth/OAuthTexts.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <utility>

namespace oauth {
namespace {

using Form = QList<std::pair<QString, QString>>;
using Kind = SignInError::Kind;

constexpr int kDefaultPollSeconds = 5;
constexpr int kSlowDownSeconds = 5;  // RFC 8628, 3.5: for this and every later poll
constexpr int kMaxPollSeconds = 60;
constexpr int kMaxDeviceWaitSeconds = 30 * 60;
constexpr int kDefaultDeviceLifetimeSeconds = 900;
constexpr int kDefaultLifetimeSeconds = 3600;
constexpr int kFirstRetrySeconds = 2;
constexpr int kMaxRetrySeconds = 60;
const QString kDeviceGrant = QStringLiteral("urn:ietf:params:oauth:grant-type:device_code");

QList<QSslCertificate>& extraAuthorities() {
    static QList<QSslCertificate> certificates;
    return certificates;
}

// The system's roots always; extra authorities beside them. Qt finds the system's roots in
// its folder on demand only while the configuration's authorities are left alone, so they
// are touched only when there is something to add, and then with the system's list in full.
void trustFor(QNetworkRequest& request) {
    if (extraAuthorities().isEmpty()) return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslConfiguration::systemCaCertificates() + extraAuthorities());
    request.setSslConfiguration(tls);
}

QByteArray base64Url(const QByteArray& bytes) {
    // The URL alphabet without padding is the form PKCE prescribes for the challenge, and needs no
    // escaping in a query.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Unguessable text from the system's cryptographic source: PKCE verifier and state.
QString randomText(int words) {
    // Each word gives 4 random bytes: 8 words make 32 bytes and 43 characters, the shortest
    // verifier PKCE allows; 4 words make 16 bytes and 22 characters.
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
        throw SignInError(QString::fromLatin1(kNotHttps).arg(url.toString()).toStdString(),
                          Kind::Refused);
    }
}

std::string text(const QString& s) { return s.toStdString(); }

// One answer of the provider, or the reason there was none (status 0).
struct HttpAnswer {
    QString host;
    int status = 0;
    QString reason;
    QJsonObject body;
    int retryAfterSeconds = 0;
    QString failure;
    bool untrusted = false;  // the server's certificate was not accepted: asking again won't help

    QString error() const { return body.value(QLatin1String("error")).toString(); }
    QString value(const char* name) const { return body.value(QLatin1String(name)).toString(); }

    // The provider's code and its own words, else the HTTP status, else why nothing came.
    QString described() const {
        if (status == 0) return failure;
        const QString description = value("error_description");
        if (!error().isEmpty())
            return description.isEmpty() ? error() : error() + QStringLiteral(": ") + description;
        return QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
    }

    // Worth asking again after a pause: the provider did not say no.
    bool temporary() const {
        return (status == 0 && !untrusted) || status == 429 || status >= 500 ||
               error() == QLatin1String("temporarily_unavailable") ||
               error() == QLatin1String("slow_down");
    }
};

// Qt numbers the failures of the connection, TLS and proxy below its HTTP content errors.
bool failedInTransit(QNetworkReply::NetworkError error) {
    return error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

HttpAnswer postForm(const QUrl& url, const Form& form) {
    requireHttps(url);
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(OAuthClient::kRequestTimeoutMs);
    trustFor(request);
    QNetworkReply* reply = manager.post(request, encoded(form));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    HttpAnswer answer;
    answer.host = url.host();
    // An answer cut short by the network is no answer, whatever its first line said.
    if (!failedInTransit(reply->error()))
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    answer.body = QJsonDocument::fromJson(reply->readAll()).object();
    answer.retryAfterSeconds = reply->rawHeader("Retry-After").trimmed().toInt();
    answer.failure = reply->errorString();
    answer.untrusted = reply->error() == QNetworkReply::SslHandshakeFailedError;
    reply->deleteLater();
    return answer;
}

void throwIfCancelled(const SignInCancel* cancel) {
    if (cancel && cancel->requested()) throw SignInCancelled();
}

// A pause that lets the event loop run (the window paints, the listener answers); never
// shorter than asked, as a coarse timer may be, since a provider counts the interval.
// Cancelling ends it at once, and throws.
void pause(int seconds, const SignInCancel* cancel) {
    throwIfCancelled(cancel);
    QEventLoop loop;
    if (cancel) QObject::connect(cancel, &SignInCancel::cancelled, &loop, &QEventLoop::quit);
    QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    throwIfCancelled(cancel);
}

void tell(const OAuthClient::StatusHandler& status, const QString& line) {
    if (status) status(line);
}

// What came of a request, for the progress line, in the reader's language.
QString shownWhatCame(const HttpAnswer& answer) {
    return QCoreApplication::translate(kTextContext,
                                       answer.status == 0 ? kUnreachableJustNow : kAnsweredJustNow)
        .arg(answer.host, answer.described());
}

[[noreturn]] void fail(const HttpAnswer& answer) {
    if (answer.status == 0 || answer.temporary()) {
        const char* pattern = answer.status == 0
                                  ? (answer.temporary() ? kUnreachableForNow : kUnreachable)
                                  : kAnsweredForNow;
        throw SignInError(text(QString::fromLatin1(pattern).arg(answer.host, answer.described())),
                          answer.status == 0 ? Kind::Unreachable : Kind::Temporary);
    }
    const QString error = answer.error();
    const bool grantGone =
        error == QLatin1String("invalid_grant") || error == QLatin1String("interaction_required");
    // The person said no (RFC 6749, 4.1.2.1; Microsoft's device flow has a code of its own).
    const bool declined =
        error == QLatin1String("access_denied") || error == QLatin1String("authorization_declined");
    throw SignInError(
        text(QString::fromLatin1(declined ? kDeclined : kRefused).arg(answer.described())),
        grantGone ? Kind::GrantInvalid : Kind::Refused);
}

// A token request, asked again while the provider cannot answer it for now.
HttpAnswer postWithRetries(const QUrl& url, const Form& form,
                           const OAuthClient::StatusHandler& status,
                           const SignInCancel* cancel = nullptr) {
    for (int attempt = 1;; ++attempt) {
        HttpAnswer answer = postForm(url, form);
        if (!answer.temporary() || attempt == OAuthClient::kAttempts) return answer;
        const int wait = answer.retryAfterSeconds > 0
                             ? std::min(answer.retryAfterSeconds, kMaxRetrySeconds)
                             : kFirstRetrySeconds << (attempt - 1);
        tell(status, QCoreApplication::translate(kTextContext, kTryingAgain)
                         .arg(shownWhatCame(answer))
                         .arg(wait)
                         .arg(attempt + 1)
                         .arg(OAuthClient::kAttempts));
        pause(wait, cancel);
    }
}

// The claims of an OpenID Connect ID token. It came straight from the token endpoint over
// verified TLS, which vouches for it in place of its signature (OpenID Connect Core, 3.1.3.7).
QJsonObject idTokenClaims(const HttpAnswer& answer) {
    const QList<QByteArray> parts = answer.value("id_token").toLatin1().split('.');
    if (parts.size() != 3) return {};
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding))
        .object();
}

bool meantFor(const QJsonObject& claims, const QString& clientId) {
    const QJsonValue audience = claims.value(QLatin1String("aud"));
    return audience.isArray() ? audience.toArray().contains(clientId)
                              : audience.toString() == clientId;
}

// The names the ID token gives the account: the address, and the sign-in names Microsoft
// uses for work accounts.
QStringList accountNames(const QJsonObject& claims) {
    QStringList names;
    for (const char* claim : {"email", "preferred_username", "upn"}) {
        const QString name = claims.value(QLatin1String(claim)).toString().trimmed();
        if (!name.isEmpty()) names << name;
    }
    return names;
}

// The sign-in is for `account` only: the provider must say that this is who signed in.
void requireAccount(const HttpAnswer& answer, const QString& clientId, const QString& account) {
    const QJsonObject claims = idTokenClaims(answer);
    const QStringList names = meantFor(claims, clientId) ? accountNames(claims) : QStringList();
    if (names.isEmpty()) {
        throw SignInError(text(QString::fromLatin1(kNoAccountNamed).arg(account)), Kind::Refused);
    }
    for (const QString& name : names)
        if (name.compare(account, Qt::CaseInsensitive) == 0) return;
    throw SignInError(text(QString::fromLatin1(kOtherAccount).arg(names.first(), account)),
                      Kind::Refused);
}

Tokens tokensFrom(const HttpAnswer& answer, const QString& previousRefreshToken = {}) {
    const QString access = answer.value("access_token");
    if (answer.status != 200 || access.isEmpty()) fail(answer);
    const int lifetime =
        answer.body.value(QLatin1String("expires_in")).toInt(kDefaultLifetimeSeconds);
    const QString refresh = answer.value("refresh_token");
    return {access, refresh.isEmpty() ? previousRefreshToken : refresh,
            QDateTime::currentDateTimeUtc().addSecs(lifetime)};
}

QString signInScope(const Endpoints& endpoints) {
    return (endpoints.scope + QLatin1Char(' ') + endpoints.identityScope).trimmed();
}

QJsonObject redirectError(const QUrlQuery& redirect) {
    QJsonObject body;
    for (const char* name : {"error", "error_description"})
        body.insert(QLatin1String(name),
                    redirect.queryItemValue(QLatin1String(name), QUrl::FullyDecoded));
    return body;
}

}  // namespace

void SignInCancel::cancel() {
    requested_ = true;
    emit cancelled();
}

OAuthClient::OAuthClient(Endpoints endpoints, ClientRegistration registration)
    : endpoints_(std::move(endpoints)), registration_(std::move(registration)) {}

void OAuthClient::setStatusHandler(StatusHandler handler) { status_ = std::move(handler); }

Tokens OAuthClient::signInWithBrowser(const QString& account, const BrowserLauncher& openBrowser,
                                      int waitMs) const {
    requireHttps(endpoints_.authorize);
    LoopbackListener listener(endpoints_.loopbackHost);
    const QString redirect = listener.redirectUri();
    const QString verifier = randomText(8);
    const QString state = randomText(4);
    const QString challenge = QString::fromLatin1(
        base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256)));
    QUrl url = endpoints_.authorize;
    url.setQuery(QString::fromLatin1(encoded({{"client_id", registration_.clientId},
                                              {"response_type", "code"},
                                              {"redirect_uri", redirect},
                                              {"scope", signInScope(endpoints_)},
                                              {"code_challenge", challenge},
                                              {"code_challenge_method", "S256"},
                                              {"state", state},
                                              {"login_hint", account}})),
                 QUrl::StrictMode);
    if (!openBrowser(url)) throw NoBrowser();

    const std::optional<QUrlQuery> answer = listener.awaitRedirect(state, waitMs, cancel_);
    throwIfCancelled(cancel_);
    if (!answer) {
        throw SignInError(kBrowserTooSlow, Kind::Unreachable);
    }
    try {
        if (answer->hasQueryItem(QStringLiteral("error"))) {
            HttpAnswer refusal;
            refusal.status = 400;
            refusal.body = redirectError(*answer);
            fail(refusal);
        }
        Form form{{"grant_type", "authorization_code"},
                  {"code", answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)},
                  {"redirect_uri", redirect},
                  {"client_id", registration_.clientId},
                  {"code_verifier", verifier}};
        if (!registration_.clientSecret.isEmpty())
            form.append({"client_secret", registration_.clientSecret});
        const HttpAnswer granted = postWithRetries(endpoints_.token, form, status_, cancel_);
        const Tokens tokens = tokensFrom(granted);
        requireAccount(granted, registration_.clientId, account);
        listener.tellBrowser(QCoreApplication::translate(
                                 "oauth",
                                 "Sign-in finished: %1 is signed in. You can close this page "
                                 "and return to Tessaly.")
                                 .arg(account));
        return tokens;
    } catch (const SignInError& e) {
        listener.tellBrowser(QCoreApplication::translate("oauth", "The sign-in did not succeed. %1")
                                 .arg(QString::fromStdString(e.what())));
        throw;
    }
}

Tokens OAuthClient::signInWithDeviceCode(const QString& account,
                                         const DevicePromptHandler& showPrompt) const {
    if (endpoints_.device.isEmpty()) throw SignInError(kNoDeviceCode, Kind::Refused);
    const HttpAnswer started =
        postWithRetries(endpoints_.device,
                        {{"client_id", registration_.clientId}, {"scope", signInScope(endpoints_)}},
                        status_, cancel_);
    const QString deviceCode = started.value("device_code");
    if (started.status != 200 || deviceCode.isEmpty()) fail(started);
    QString verification = started.value("verification_uri");
    if (verification.isEmpty()) verification = started.value("verification_url");
    showPrompt({started.value("user_code"), QUrl(verification), started.value("message")});

    int interval = started.body.value(QLatin1String("interval")).toInt(kDefaultPollSeconds);
    const int lifetime = std::min(
        started.body.value(QLatin1String("expires_in")).toInt(kDefaultDeviceLifetimeSeconds),
        kMaxDeviceWaitSeconds);
    const QDateTime deadline = QDateTime::currentDateTimeUtc().addSecs(lifetime);
    Form form{{"grant_type", kDeviceGrant},
              {"device_code", deviceCode},
              {"client_id", registration_.clientId}};
    if (!registration_.clientSecret.isEmpty())
        form.append({"client_secret", registration_.clientSecret});
    // RFC 8628, 3.5: pending means ask again; slow_down adds five seconds for good; a failing
    // or unreachable server is asked less and less often, until the code's time is up.
    while (QDateTime::currentDateTimeUtc().addSecs(interval) < deadline) {
        pause(interval, cancel_);
        const HttpAnswer answer = postForm(endpoints_.token, form);
        const QString error = answer.error();
        if (error == QLatin1String("authorization_pending")) continue;
        if (error == QLatin1String("expired_token")) break;
        if (error == QLatin1String("slow_down")) {
            interval += kSlowDownSeconds;
            tell(status_, QCoreApplication::translate(kTextContext, kAskedLessOften)
                              .arg(answer.host)
                              .arg(interval));
            continue;
        }
        if (answer.temporary()) {
            interval = std::min(std::max(interval * 2, answer.retryAfterSeconds), kMaxPollSeconds);
            tell(status_, QCoreApplication::translate(kTextContext, kAskingAgain)
                              .arg(shownWhatCame(answer))
                              .arg(interval));
            continue;
        }
        const Tokens tokens = tokensFrom(answer);
        requireAccount(answer, registration_.clientId, account);
        return tokens;
    }
    throw SignInError(kCodeExpired, Kind::Refused);
}

Tokens OAuthClient::refresh(const QString& refreshToken) const {
    Form form{{"grant_type", "refresh_token"},
              {"refresh_token", refreshToken},
              {"client_id", registration_.clientId},
              {"scope", endpoints_.scope}};
    if (!registration_.clientSecret.isEmpty())
        form.append({"client_secret", registration_.clientSecret});
    return tokensFrom(postWithRetries(endpoints_.token, form, status_), refreshToken);
}

void OAuthClient::addTrustedCaFile(const QString& path) {
    // postForm() reads the list for each request, so the authorities count from the next request
    // on. A file without readable certificates adds nothing and raises no error.
    extraAuthorities() << QSslCertificate::fromPath(path, QSsl::Pem);
}

}  // namespace oauth
