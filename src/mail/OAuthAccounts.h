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

// Signs the account in (browser or device code) and keeps the refresh token in the desktop
// keyring; throws oauth::SignInError (a sign-in for another account than `account` among them,
// before anything is kept) or oauth::KeyringError. `onStatus` hears of a provider that is
// slow to answer.
void signInWithBrowser(OAuthProvider provider, const QString& account,
                       const oauth::OAuthClient::BrowserLauncher& openBrowser,
                       const oauth::OAuthClient::StatusHandler& onStatus = {});
void signInWithDeviceCode(OAuthProvider provider, const QString& account,
                          const oauth::OAuthClient::DevicePromptHandler& showPrompt,
                          const oauth::OAuthClient::StatusHandler& onStatus = {});

bool hasStoredSignIn(OAuthProvider provider, const QString& account);

// An access token for the account: the one this process holds while it is good for more than
// a minute, else a fresh one from the stored refresh token; `renew` asks for a fresh one in any
// case (the server refused the last). Access tokens live in this process only. Only the
// provider's word that the grant is gone (invalid_grant) forgets the stored sign-in and throws
// SignInNeeded; a provider that cannot answer for now is asked again (each pause told through
// `onStatus`), and if it still cannot, oauth::SignInError is thrown with the sign-in kept.
QString accessToken(OAuthProvider provider, const QString& account, bool renew,
                    const oauth::OAuthClient::StatusHandler& onStatus = {});

}  // namespace mail
