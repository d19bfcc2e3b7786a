#pragma once

#include <QCoreApplication>
#include <QString>
#include <span>

// The sign-in's words for a person. A failure's words are made in English (a send run may
// keep them); a window shows them in the reader's language by matching them against
// keptPatterns(). A progress line is shown at once, in the language of the installed
// translations (the command-line tools install none).

namespace oauth {

// The translation context of the sign-in's texts.
inline constexpr const char* kTextContext = "oauth";

inline constexpr const char* kNotHttps =
    QT_TRANSLATE_NOOP("oauth", "The sign-in address %1 does not use https.");
inline constexpr const char* kUnreachableForNow = QT_TRANSLATE_NOOP(
    "oauth", "The sign-in server %1 could not be reached (%2); it may work again later.");
inline constexpr const char* kUnreachable =
    QT_TRANSLATE_NOOP("oauth", "The sign-in server %1 could not be reached (%2).");
inline constexpr const char* kAnsweredForNow =
    QT_TRANSLATE_NOOP("oauth", "The sign-in server %1 answered %2; it may work again later.");
inline constexpr const char* kAnswered =
    QT_TRANSLATE_NOOP("oauth", "The sign-in server %1 answered %2.");
inline constexpr const char* kDeclined = QT_TRANSLATE_NOOP("oauth", "The sign-in was declined: %1");
inline constexpr const char* kRefused = QT_TRANSLATE_NOOP("oauth", "The sign-in was refused: %1");
inline constexpr const char* kNoAccountNamed = QT_TRANSLATE_NOOP(
    "oauth",
    "The provider did not say which account signed in, so the sign-in for %1 was not kept.");
inline constexpr const char* kOtherAccount = QT_TRANSLATE_NOOP(
    "oauth",
    "You signed in as %1, but the settings say %2. Sign in as %2, or change the account under "
    "Username.");
inline constexpr const char* kBrowserTooSlow =
    QT_TRANSLATE_NOOP("oauth", "The sign-in in the browser was not finished in time.");
inline constexpr const char* kNoDeviceCode =
    QT_TRANSLATE_NOOP("oauth", "This provider offers no sign-in by code.");
inline constexpr const char* kCodeExpired =
    QT_TRANSLATE_NOOP("oauth", "The sign-in code expired before it was used.");
inline constexpr const char* kNoLocalPort =
    QT_TRANSLATE_NOOP("oauth", "No local port could be opened for the sign-in on %1");
inline constexpr const char* kKeyringUnreadable =
    QT_TRANSLATE_NOOP("oauth", "The desktop keyring could not be read: %1");
inline constexpr const char* kKeyringNotStored =
    QT_TRANSLATE_NOOP("oauth", "The desktop keyring could not store the sign-in: %1");
inline constexpr const char* kKeyringNotRemoved =
    QT_TRANSLATE_NOOP("oauth", "The desktop keyring could not remove the sign-in: %1");
inline constexpr const char* kNoKeyring =
    QT_TRANSLATE_NOOP("oauth", "No desktop keyring answers on the session bus: %1");
inline constexpr const char* kNoCollectionAnswer = QT_TRANSLATE_NOOP(
    "oauth", "The desktop keyring could not be asked for its default collection: %1");
inline constexpr const char* kNoCollection = QT_TRANSLATE_NOOP(
    "oauth", "The desktop keyring has no default collection to keep the sign-in in");
inline constexpr const char* kKeyringLocked =
    QT_TRANSLATE_NOOP("oauth", "The desktop keyring is locked and could not be unlocked");

// The sign-in file's refusals.
inline constexpr const char* kFolderNotMade =
    QT_TRANSLATE_NOOP("oauth", "The folder %1 for the sign-in file cannot be made: %2");
inline constexpr const char* kFolderNoFolder = QT_TRANSLATE_NOOP(
    "oauth", "The folder %1 for the sign-in file is not a folder. Remove what stands there.");
inline constexpr const char* kFolderNotPrivate = QT_TRANSLATE_NOOP(
    "oauth",
    "The folder %1 of the sign-in file may be changed by other users (owner %2, mode %3). Make "
    "it your own and private: chmod 700 %1");
inline constexpr const char* kFolderNotLocked =
    QT_TRANSLATE_NOOP("oauth", "The folder %1 of the sign-in file cannot be locked: %2");
inline constexpr const char* kFileIsLink = QT_TRANSLATE_NOOP(
    "oauth",
    "The sign-in file %1 is a symbolic link; it is not followed. Remove the link and sign in "
    "again.");
inline constexpr const char* kFileNotRead =
    QT_TRANSLATE_NOOP("oauth", "The sign-in file %1 cannot be read: %2");
inline constexpr const char* kFileNotRegular = QT_TRANSLATE_NOOP(
    "oauth", "The sign-in file %1 is not a regular file. Remove it and sign in again.");
inline constexpr const char* kFileOfAnother = QT_TRANSLATE_NOOP(
    "oauth",
    "The sign-in file %1 belongs to another user (uid %2). Remove it and sign in again as "
    "yourself.");
inline constexpr const char* kFileNotPrivate = QT_TRANSLATE_NOOP(
    "oauth",
    "The sign-in file %1 may be read or changed by other users (mode %2). Make it private with "
    "chmod 600 %1, or remove it and sign in again.");
inline constexpr const char* kFileTooLarge = QT_TRANSLATE_NOOP(
    "oauth", "The sign-in file %1 is too large to be one. Remove it and sign in again.");
inline constexpr const char* kFileDamaged =
    QT_TRANSLATE_NOOP("oauth", "The sign-in file %1 is damaged. Remove it and sign in again.");
inline constexpr const char* kFileNotWritten =
    QT_TRANSLATE_NOOP("oauth", "The sign-in file %1 cannot be written: %2");
inline constexpr const char* kFileNotWrittenIn =
    QT_TRANSLATE_NOOP("oauth", "The sign-in file cannot be written in %1: %2");
inline constexpr const char* kFileNotRemoved =
    QT_TRANSLATE_NOOP("oauth", "The sign-in file %1 cannot be removed: %2");

// A progress line of a sign-in that has to wait: what came, then when it is asked again.
inline constexpr const char* kUnreachableJustNow =
    QT_TRANSLATE_NOOP("oauth", "The sign-in server %1 could not be reached (%2)");
inline constexpr const char* kAnsweredJustNow =
    QT_TRANSLATE_NOOP("oauth", "The sign-in server %1 answered %2");
inline constexpr const char* kTryingAgain =
    QT_TRANSLATE_NOOP("oauth", "%1; trying again in %2 s (attempt %3 of %4).");
inline constexpr const char* kAskingAgain = QT_TRANSLATE_NOOP("oauth", "%1; asking again in %2 s.");
inline constexpr const char* kAskedLessOften = QT_TRANSLATE_NOOP(
    "oauth", "The sign-in server %1 asks to be asked less often: every %2 s from now on.");

// Every failure pattern above, the more particular before the more general.
std::span<const char* const> keptPatterns();

}  // namespace oauth
