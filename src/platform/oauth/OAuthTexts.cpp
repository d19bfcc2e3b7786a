#include "platform/oauth/OAuthTexts.h"

namespace oauth {

namespace {

constexpr const char* kKeptPatterns[] = {
    kNotHttps,         kUnreachableForNow,  kUnreachable,      kAnsweredForNow,
    kAnswered,         kDeclined,           kRefused,          kNoAccountNamed,
    kOtherAccount,     kBrowserTooSlow,     kNoDeviceCode,     kCodeExpired,
    kNoLocalPort,      kKeyringUnreadable,  kKeyringNotStored, kKeyringNotRemoved,
    kNoKeyring,        kNoCollectionAnswer, kNoCollection,     kKeyringLocked,
    kFolderNotMade,    kFolderNoFolder,     kFolderNotPrivate, kFolderNotLocked,
    kFileIsLink,       kFileNotRead,        kFileNotRegular,   kFileOfAnother,
    kFileNotPrivate,   kFileTooLarge,       kFileDamaged,      kFileNotWritten,
    kFileNotWrittenIn, kFileNotRemoved,
};

}  // namespace

std::span<const char* const> keptPatterns() { return kKeptPatterns; }

}  // namespace oauth
