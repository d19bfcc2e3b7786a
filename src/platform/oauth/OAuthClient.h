#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <stdexcept>

namespace oauth {

// Where a provider signs people in, and what a sign-in asks for.
struct Endpoints {
    QUrl authorize;  // authorization-code flow
    QUrl token;
    QUrl device;    // device-code flow; empty when the provider offers none for mail
    QString scope;  // what the tokens are for; a refresh asks for this only
    // The OpenID Connect scopes that make the provider name the account signed in, asked for
    // at sign-in only (a refresh may ask for no more than was granted, RFC 6749, 6).
    QString identityScope;
    // The loopback redirect's host: the IP literal where the provider takes any port on it
    // (RFC 8252, 7.3 and 8.3), "localhost" where the provider's registration asks for that.
    QString loopbackHost = QStringLiteral("127.0.0.1");
};

// How this installation is registered with the provider. Desktop programs are public clients:
// the secret, where a provider issues one for them, is not confidential (RFC 8252, 8.5).
struct ClientRegistration {
    QString clientId;
    QString clientSecret;
};

struct Tokens {
    QString accessToken;
    QString refreshToken;
    QDateTime expiresAt;  // UTC
};

// A sign-in or refresh that did not give tokens. what() is meant for the operator, names the
// provider's error code and words when it gave them, and never holds a token.
struct SignInError : std::runtime_error {
    enum class Kind {
        Unreachable,   // no answer: network, TLS or time-out; worth trying again later
        Temporary,     // the provider is busy or failing (5xx, 429, temporarily_unavailable)
        GrantInvalid,  // the provider says the grant is no longer any good: sign in again
        Refused,       // any other refusal: consent declined, wrong account, registration
    };
    SignInError(const std::string& message, Kind kind) : std::runtime_error(message), kind(kind) {}
    // The stored grant stays: the same request may well succeed later.
    bool temporary() const { return kind == Kind::Unreachable || kind == Kind::Temporary; }
    Kind kind;
};

// No browser could be started for the sign-in; the device-code flow may stand in.
struct NoBrowser : SignInError {
    NoBrowser()
        : SignInError("No web browser could be opened for the sign-in.", Kind::Unreachable) {}
};

// The person ended the sign-in before it was finished.
struct SignInCancelled : SignInError {
    SignInCancelled() : SignInError("The sign-in was cancelled.", Kind::Refused) {}
};

// Ends a sign-in that waits for the browser's answer, for the code to be entered or for a
// retry: the waiting stops at once, the listener or the polling with it, and the sign-in
// throws SignInCancelled. Used from the thread the sign-in runs on (a button of its window).
class SignInCancel : public QObject {
    Q_OBJECT
public:
    void cancel();
    bool requested() const { return requested_; }

signals:
    void cancelled();

private:
    bool requested_ = false;
};

// What the person is asked to do in the device-code flow (RFC 8628).
struct DeviceCodePrompt {
    QString userCode;
    QUrl verificationUri;
    QString message;  // the provider's own instruction, when it gives one
};

// OAuth 2.0 for a desktop program over Qt Network: the authorization-code flow with PKCE
// (RFC 7636) through the system browser and a loopback redirect (RFC 8252), the device-code
// flow (RFC 8628), and refresh. Every call blocks, running a local event loop, until it has
// an answer or its time is up; it needs a QCoreApplication.
//
// A sign-in ends only for the account it was asked for: the provider's ID token (OpenID
// Connect) must name it, compared without regard to case. Requests the provider could not
// answer for now (no connection, 5xx, 429, temporarily_unavailable, slow_down) are tried
// again after a pause that grows, a bounded number of times, each pause told through the
// status handler.
class OAuthClient {
public:
    // Opens the URL in the person's browser; false when no browser could be started.
    using BrowserLauncher = std::function<bool(const QUrl&)>;
    using DevicePromptHandler = std::function<void(const DeviceCodePrompt&)>;
    using StatusHandler = std::function<void(const QString& text)>;

    static constexpr int kRequestTimeoutMs = 30000;
    static constexpr int kBrowserWaitMs = 5 * 60 * 1000;
    static constexpr int kAttempts = 4;  // of one token request, when the provider is failing

    OAuthClient(Endpoints endpoints, ClientRegistration registration);

    void setStatusHandler(StatusHandler handler);
    // From now on every wait of this client ends when `cancel` is cancelled; it must outlive
    // the sign-in.
    void setCancel(const SignInCancel* cancel) { cancel_ = cancel; }

    // `account` is passed as the login hint, so the provider offers the right account.
    Tokens signInWithBrowser(const QString& account, const BrowserLauncher& openBrowser,
                             int waitMs = kBrowserWaitMs) const;
    Tokens signInWithDeviceCode(const QString& account,
                                const DevicePromptHandler& showPrompt) const;
    // A refresh that does not return a new refresh token keeps the one given.
    Tokens refresh(const QString& refreshToken) const;

    // Adds a PEM file of certificate authorities trusted besides the system's, for every
    // client of this process (a company's inspecting proxy, a test's identity server).
    static void addTrustedCaFile(const QString& path);

private:
    Endpoints endpoints_;
    ClientRegistration registration_;
    StatusHandler status_;
    const SignInCancel* cancel_ = nullptr;
};

}  // namespace oauth
