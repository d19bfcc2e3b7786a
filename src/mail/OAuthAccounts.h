#pragma once

#include "platform/oauth/OAuthClient.h"

#include <QString>
#include <optional>
#include <stdexcept>

namespace mail {

// The authentication types besides "None" and "Simple Login", as stored in the settings record.
inline constexpr const char* kOAuthMicrosoftType = "OAuth 2.0 (Microsoft 365)";
inline constexpr const char* kOAuthGoogleType = "OAuth 2.0 (Google)";

enum class OAuthProvider { Microsoft, Google };

// The provider of an authentication type text; none unless the text is one of the two exactly.
std::optional<OAuthProvider> oauthProviderOf(const QString& authenticationType);

// No refresh token is stored for the account, or the stored one no longer works. what() tells
// the person what to do and names the account.
struct SignInNeeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The chosen place for sign-ins cannot keep one now (no desktop keyring, a token file that is
// not private). what() says why and what to do.
struct TokenStoreUnusable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where refresh tokens are kept: the desktop keyring (the default), or a private file of the
// user's own (oauth::TokenFile) for machines without a desktop session. The file is never
// chosen for the person: only `TokenStore=file` under [OAuth] in the settings file below, or
// a program's own option (useTokenStore), chooses it.
enum class TokenStore { Keyring, File };

// The user's settings file that holds [OAuth] (~/.config/Tessaly/Tessaly.ini).
QString oauthSettingsFile();

// Overrides the setting for this process.
void useTokenStore(TokenStore store);
// True when the user's settings choose the token file, whatever this process uses.
bool tokenFileIsTheSetting();
// The store this process uses; throws TokenStoreUnusable for a setting it does not know.
TokenStore tokenStore();
// "the desktop keyring", or "the file <path>".
QString tokenStorePlace();
// Throws TokenStoreUnusable, saying what to do, when no sign-in could be kept now.
void checkTokenStore();

// How this machine or user registered the program with the provider, from the user's settings
// file (QSettings, user scope, organisation and application "Tessaly"):
//
//   [OAuth]
//   MicrosoftClientId=<application (client) ID>
//   MicrosoftTenant=organizations           (default; a tenant ID or domain narrows it)
//   GoogleClientId=<client ID>
//   GoogleClientSecret=<the desktop client's secret, which Google issues and does not keep secret>
//
// MicrosoftAuthorizeUrl, MicrosoftTokenUrl, MicrosoftDeviceUrl, GoogleAuthorizeUrl and
// GoogleTokenUrl replace the providers' public endpoints (a national cloud, a test server).
oauth::Endpoints oauthEndpoints(OAuthProvider provider);
oauth::ClientRegistration oauthRegistration(OAuthProvider provider);

// Signs the account in (browser or device code) and keeps the refresh token in the token
// store. The store is checked first: one that cannot keep it is refused before the provider
// is asked anything. Throws TokenStoreUnusable, oauth::SignInError (a sign-in for another
// account than `account` among them, before anything is kept; SignInCancelled when `cancel`
// ended it) or oauth::KeyringError. `onStatus` hears of a provider that is slow to answer.
void signInWithBrowser(OAuthProvider provider, const QString& account,
                       const oauth::OAuthClient::BrowserLauncher& openBrowser,
                       const oauth::OAuthClient::StatusHandler& onStatus = {},
                       const oauth::SignInCancel* cancel = nullptr);
void signInWithDeviceCode(OAuthProvider provider, const QString& account,
                          const oauth::OAuthClient::DevicePromptHandler& showPrompt,
                          const oauth::OAuthClient::StatusHandler& onStatus = {},
                          const oauth::SignInCancel* cancel = nullptr);

// Throws TokenStoreUnusable when the store cannot be read, rather than answer false.
bool hasStoredSignIn(OAuthProvider provider, const QString& account);

// Removes the account's stored sign-in and this process's access token; false when none was
// stored.
bool signOut(OAuthProvider provider, const QString& account);

// An access token for the account: the one this process holds while it is good for more than
// a minute, else a fresh one from the stored refresh token; `renew` asks for a fresh one in any
// case (the server refused the last). Access tokens live in this process only. Only the
// provider's word that the grant is gone (invalid_grant) forgets the stored sign-in and throws
// SignInNeeded; a provider that cannot answer for now is asked again (each pause told through
// `onStatus`), and if it still cannot, oauth::SignInError is thrown with the sign-in kept.
QString accessToken(OAuthProvider provider, const QString& account, bool renew,
                    const oauth::OAuthClient::StatusHandler& onStatus = {});

}  // namespace mail
