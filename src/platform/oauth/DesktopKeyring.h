#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace oauth {

// The keyring is missing, locked against us, or refused the request. what() is meant for the
// operator and never holds a secret.
struct KeyringError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refresh tokens kept in the desktop's keyring through the Secret Service of the session bus,
// one per provider and account. The calls block until the keyring has answered; a keyring
// that must ask the person to unlock it shows its own prompt meanwhile.
class DesktopKeyring {
public:
    static std::optional<QString> refreshToken(const QString& provider, const QString& account);
    static void storeRefreshToken(const QString& provider, const QString& account,
                                  const QString& token);
    // True when a token was stored.
    static bool forgetRefreshToken(const QString& provider, const QString& account);

    // Throws KeyringError, saying why, when no sign-in could be stored now: no session bus, no
    // Secret Service on it, no default collection, or one that stays locked. A locked
    // collection is unlocked first, with the keyring's own prompt where it can show one.
    static void checkUsable();
};

}  // namespace oauth
