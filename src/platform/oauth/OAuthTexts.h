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
