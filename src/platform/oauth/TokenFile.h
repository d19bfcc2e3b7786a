#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace oauth {

// The token file cannot be used: it is not this user's own and private, or it could not be
// read or written. what() names the file and says what to do; it never holds a token.
struct TokenFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Refresh tokens kept in a file of the user's own, for machines without a desktop session
// and its keyring (a scheduled job on a server), one per provider and account. The file is
// created readable and writable by its owner only, in a folder only its owner may enter; a
// file others may read or write, one of another user, or a symbolic link is refused, never
// repaired behind the person's back. Every change is written to a new file that then takes
// the old one's place, under a lock of the folder, so that a process killed mid-write or two
// processes at once never leave a half-written or lost token.
class TokenFile {
public:
    explicit TokenFile(QString path);

    // $XDG_STATE_HOME/tessaly/sign-in-tokens.json, or ~/.local/state/tessaly/ without it.
    static QString defaultPath();

    const QString& path() const { return path_; }

    // Throws TokenFileError when no token could be kept in the file now.
    void checkUsable() const;
    std::optional<QString> refreshToken(const QString& provider, const QString& account) const;
    void storeRefreshToken(const QString& provider, const QString& account, const QString& token);
    // True when a token was stored; the file goes when its last token does.
    bool forgetRefreshToken(const QString& provider, const QString& account);

private:
    QString path_;
};

}  // namespace oauth
