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
    static void forgetRefreshToken(const QString& provider, const QString& account);
};

}  // namespace oauth
