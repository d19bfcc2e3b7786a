#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <stdexcept>

namespace oauth {

// Where a provider signs people in, and what a sign-in asks for.
struct Endpoints {
    QUrl authorize;  // authorization-code flow
    QUrl token;
    QUrl device;  // device-code flow; empty when the provider offers none for mail
    QString scope;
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

// A sign-in or refresh that did not give tokens. what() is meant for the operator and never
// holds a token. `refused` tells that the provider answered and said no (a revoked or expired
// grant, a denied consent), as against a network failure.
struct SignInError : std::runtime_error {
    SignInError(const std::string& message, bool refused)
        : std::runtime_error(message), refused(refused) {}
    bool refused;
};

// No browser could be started for the sign-in; the device-code flow may stand in.
struct NoBrowser : SignInError {
    NoBrowser() : SignInError("No web browser could be opened for the sign-in.", false) {}
};

// The person ended the sign-in before it was finished.
struct SignInCancelled : SignInError {
    SignInCancelled() : SignInError("The sign-in was cancelled.", false) {}
};

// Ends a sign-in that waits for the browser's answer or for the code to be entered: the
// waiting stops at once, the listener or the polling with it, and the sign-in throws
// SignInCancelled. Used from the thread the sign-in runs on (a button of its window).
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
class OAuthClient {
public:
    // Opens the URL in the person's browser; false when no browser could be started.
    using BrowserLauncher = std::function<bool(const QUrl&)>;
    using DevicePromptHandler = std::function<void(const DeviceCodePrompt&)>;

    static constexpr int kRequestTimeoutMs = 30000;
    static constexpr int kBrowserWaitMs = 5 * 60 * 1000;

    OAuthClient(Endpoints endpoints, ClientRegistration registration);

    // From now on every wait of this client ends when `cancel` is cancelled; it must outlive
    // the sign-in.
    void setCancel(const SignInCancel* cancel) { cancel_ = cancel; }

    // `account` is passed as the login hint, so the provider offers the right account.
    Tokens signInWithBrowser(const QString& account, const BrowserLauncher& openBrowser,
                             int waitMs = kBrowserWaitMs) const;
    Tokens signInWithDeviceCode(const DevicePromptHandler& showPrompt) const;
    // A refresh that does not return a new refresh token keeps the one given.
    Tokens refresh(const QString& refreshToken) const;

    // Adds a PEM file of certificate authorities trusted besides the system's, for every
    // client of this process. Meant for tests that run their own identity server.
    static void addTrustedCaFile(const QString& path);

private:
    Endpoints endpoints_;
    ClientRegistration registration_;
    const SignInCancel* cancel_ = nullptr;
};

}  // namespace oauth
