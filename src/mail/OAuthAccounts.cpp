#include "mail/OAuthAccounts.h"

#include "mail/ShownTexts.h"
#include "platform/oauth/DesktopKeyring.h"
#include "platform/oauth/TokenFile.h"

#include <QHash>
#include <QSettings>

namespace mail {

namespace {

// A token this close to its end is renewed before use: a mail transaction must not outlive it.
constexpr int kRenewMarginSeconds = 60;

struct CachedToken {
    QString accessToken;
    QDateTime expiresAt;
};

QHash<QString, CachedToken>& cache() {
    static QHash<QString, CachedToken> tokens;
    return tokens;
}

QString keyringName(OAuthProvider provider) {
    return provider == OAuthProvider::Microsoft ? QStringLiteral("microsoft365")
                                                : QStringLiteral("google");
}

QString cacheKey(OAuthProvider provider, const QString& account) {
    return keyringName(provider) + QLatin1Char('\n') + account;
}

QString setting(const QString& name, const QString& fallback = {}) {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                       QStringLiteral("Tessaly"));
    const QString value = settings.value(QStringLiteral("OAuth/") + name).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

std::optional<TokenStore>& chosenStore() {
    static std::optional<TokenStore> store;
    return store;
}

// Why the keyring cannot keep a sign-in, and the way out on a machine without one.
TokenStoreUnusable keyringUnusable(const std::exception& why) {
    return TokenStoreUnusable(
        QStringLiteral("%1. Sign-ins are kept in the desktop keyring, which needs a desktop "
                       "session with its keyring unlocked. Without one, keep the sign-in in a "
                       "private file instead: run tessaly-send --token-store file --sign-in, and "
                       "set TokenStore=file under [OAuth] in %2 so that the program and "
                       "scheduled runs of tessaly-send use it too.")
            .arg(QString::fromUtf8(why.what()), oauthSettingsFile())
            .toStdString());
}

oauth::TokenFile tokenFile() { return oauth::TokenFile(oauth::TokenFile::defaultPath()); }

// The store's calls, with its failures told as what to do.
template <typename Call>
auto inStore(Call call) {
    try {
        return call();
    } catch (const oauth::KeyringError& e) {
        throw keyringUnusable(e);
    } catch (const oauth::TokenFileError& e) {
        throw TokenStoreUnusable(e.what());
    }
}

std::optional<QString> storedToken(OAuthProvider provider, const QString& account) {
    return inStore([&] {
        if (tokenStore() == TokenStore::File)
            return tokenFile().refreshToken(keyringName(provider), account);
        std::optional<QString> token =
            oauth::DesktopKeyring::refreshToken(keyringName(provider), account);
        // A keyring without a collection, or a locked one, finds nothing: say so, rather
        // than that no sign-in is stored.
        if (!token) oauth::DesktopKeyring::checkUsable();
        return token;
    });
}

void storeToken(OAuthProvider provider, const QString& account, const QString& token) {
    inStore([&] {
        if (tokenStore() == TokenStore::File)
            tokenFile().storeRefreshToken(keyringName(provider), account, token);
        else
            oauth::DesktopKeyring::storeRefreshToken(keyringName(provider), account, token);
    });
}

bool forgetToken(OAuthProvider provider, const QString& account) {
    return inStore([&] {
        if (tokenStore() == TokenStore::File)
            return tokenFile().forgetRefreshToken(keyringName(provider), account);
        const bool removed =
            oauth::DesktopKeyring::forgetRefreshToken(keyringName(provider), account);
        if (!removed) oauth::DesktopKeyring::checkUsable();
        return removed;
    });
}

oauth::OAuthClient clientFor(OAuthProvider provider,
                             const oauth::OAuthClient::StatusHandler& onStatus) {
    const oauth::ClientRegistration registration = oauthRegistration(provider);
    if (registration.clientId.isEmpty()) {
        const QString name =
            provider == OAuthProvider::Microsoft ? "MicrosoftClientId" : "GoogleClientId";
        const QString file = oauthSettingsFile();
        throw oauth::SignInError(
            Shown(
                QT_TRANSLATE_NOOP("mail",
                                  "The program is not registered with this provider: set %1 under "
                                  "[OAuth] in %2."))
                .arg(name, file)
                .toStdString(),
            oauth::SignInError::Kind::Refused);
    }
    oauth::OAuthClient client(oauthEndpoints(provider), registration);
    client.setStatusHandler(onStatus);
    return client;
}

void keep(OAuthProvider provider, const QString& account, const oauth::Tokens& tokens) {
    if (!tokens.refreshToken.isEmpty()) storeToken(provider, account, tokens.refreshToken);
    cache().insert(cacheKey(provider, account), {tokens.accessToken, tokens.expiresAt});
}

// Registration and store are checked before the provider is asked anything: a grant the
// person gives must not be lost for want of a place to keep it.
oauth::OAuthClient clientForSignIn(OAuthProvider provider,
                                   const oauth::OAuthClient::StatusHandler& onStatus,
                                   const oauth::SignInCancel* cancel) {
    oauth::OAuthClient client = clientFor(provider, onStatus);
    checkTokenStore();
    client.setCancel(cancel);
    return client;
}

}  // namespace

QString oauthSettingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tessaly"),
                     QStringLiteral("Tessaly"))
        .fileName();
}

void useTokenStore(TokenStore store) { chosenStore() = store; }

bool tokenFileIsTheSetting() { return setting("TokenStore") == QLatin1String("file"); }

TokenStore tokenStore() {
    if (chosenStore()) return *chosenStore();
    const QString value = setting("TokenStore", "keyring");
    if (value == QLatin1String("keyring")) return TokenStore::Keyring;
    if (value == QLatin1String("file")) return TokenStore::File;
    throw TokenStoreUnusable(
        Shown(QT_TRANSLATE_NOOP("mail",
                                "TokenStore under [OAuth] in %1 is \"%2\"; it takes "
                                "keyring or file."))
            .arg(oauthSettingsFile(), value)
            .toStdString());
}

QString tokenStorePlace() {
    if (tokenStore() == TokenStore::File)
        return QStringLiteral("the file ") + oauth::TokenFile::defaultPath();
    return QStringLiteral("the desktop keyring");
}

void checkTokenStore() {
    inStore([] {
        if (tokenStore() == TokenStore::File)
            tokenFile().checkUsable();
        else
            oauth::DesktopKeyring::checkUsable();
    });
}

std::optional<OAuthProvider> oauthProviderOf(const QString& authenticationType) {
    if (authenticationType == QLatin1String(kOAuthMicrosoftType)) return OAuthProvider::Microsoft;
    if (authenticationType == QLatin1String(kOAuthGoogleType)) return OAuthProvider::Google;
    return std::nullopt;
}

// The scopes name what is asked for, and the OpenID Connect ones make the provider say who
// signed in (Microsoft: preferred_username with profile, email with email; Google: email).
// Microsoft takes an http redirect on 127.0.0.1 only when it is entered in the application's
// manifest by hand, while its registration page offers http://localhost, so Microsoft keeps
// "localhost"; Google takes the IP literal on any port.
oauth::Endpoints oauthEndpoints(OAuthProvider provider) {
    if (provider == OAuthProvider::Microsoft) {
        const QString authority =
            QStringLiteral("https://login.microsoftonline.com/%1/oauth2/v2.0/")
                .arg(setting("MicrosoftTenant", "organizations"));
        return {QUrl(setting("MicrosoftAuthorizeUrl", authority + "authorize")),
                QUrl(setting("MicrosoftTokenUrl", authority + "token")),
                QUrl(setting("MicrosoftDeviceUrl", authority + "devicecode")),
                QStringLiteral("https://outlook.office.com/SMTP.Send offline_access"),
                QStringLiteral("openid email profile"),
                QStringLiteral("localhost")};
    }
    return {QUrl(setting("GoogleAuthorizeUrl", "https://accounts.google.com/o/oauth2/v2/auth")),
            QUrl(setting("GoogleTokenUrl", "https://oauth2.googleapis.com/token")),
            QUrl(),
            QStringLiteral("https://mail.google.com/"),
            QStringLiteral("openid email"),
            QStringLiteral("127.0.0.1")};
}

oauth::ClientRegistration oauthRegistration(OAuthProvider provider) {
    if (provider == OAuthProvider::Microsoft) return {setting("MicrosoftClientId"), {}};
    return {setting("GoogleClientId"), setting("GoogleClientSecret")};
}

void signInWithBrowser(OAuthProvider provider, const QString& account,
                       const oauth::OAuthClient::BrowserLauncher& openBrowser,
                       const oauth::OAuthClient::StatusHandler& onStatus,
                       const oauth::SignInCancel* cancel) {
    keep(provider, account,
         clientForSignIn(provider, onStatus, cancel).signInWithBrowser(account, openBrowser));
}

void signInWithDeviceCode(OAuthProvider provider, const QString& account,
                          const oauth::OAuthClient::DevicePromptHandler& showPrompt,
                          const oauth::OAuthClient::StatusHandler& onStatus,
                          const oauth::SignInCancel* cancel) {
    keep(provider, account,
         clientForSignIn(provider, onStatus, cancel).signInWithDeviceCode(account, showPrompt));
}

bool hasStoredSignIn(OAuthProvider provider, const QString& account) {
    return storedToken(provider, account).has_value();
}

bool signOut(OAuthProvider provider, const QString& account) {
    cache().remove(cacheKey(provider, account));
    return forgetToken(provider, account);
}

QString accessToken(OAuthProvider provider, const QString& account, bool renew,
                    const oauth::OAuthClient::StatusHandler& onStatus) {
    const QString key = cacheKey(provider, account);
    const auto cached = cache().constFind(key);
    if (!renew && cached != cache().cend() &&
        QDateTime::currentDateTimeUtc().secsTo(cached->expiresAt) > kRenewMarginSeconds) {
        return cached->accessToken;
    }
    cache().remove(key);
    const std::optional<QString> refreshToken = storedToken(provider, account);
    if (!refreshToken) {
        throw SignInNeeded(Shown(QT_TRANSLATE_NOOP("mail",
                                                   "No sign-in is stored for %1 in %2. Sign in "
                                                   "from the Setup window (\"Sign in…\") "
                                                   "or run tessaly-send%3 --sign-in."))
                               .arg(account, tokenStorePlace(),
                                    tokenStore() == TokenStore::File ? " --token-store file" : "")
                               .toStdString());
    }
    try {
        const oauth::Tokens tokens = clientFor(provider, onStatus).refresh(*refreshToken);
        keep(provider, account, tokens);
        return tokens.accessToken;
    } catch (const oauth::SignInError& e) {
        if (e.kind != oauth::SignInError::Kind::GrantInvalid) {
            if (!e.temporary()) throw;
            throw oauth::SignInError(
                Shown(QT_TRANSLATE_NOOP(
                          "mail", "%1 The sign-in for %2 stays stored; the next attempt uses it."))
                    .arg(ShownKept(QString::fromStdString(e.what())), account)
                    .toStdString(),
                e.kind);
        }
        forgetToken(provider, account);
        throw SignInNeeded(
            Shown(QT_TRANSLATE_NOOP("mail",
                                    "Sign in again: the sign-in for %1 is no longer valid. %2"))
                .arg(account, ShownKept(QString::fromStdString(e.what())))
                .toStdString());
    }
}

}  // namespace mail
