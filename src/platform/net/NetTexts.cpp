#include "platform/net/NetTexts.h"

namespace net {

namespace {

QString filled(const QString& pattern, const QStringList& values) {
    QString out;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const bool placeholder = pattern[i] == u'%' && i + 1 < pattern.size() &&
                                 pattern[i + 1] >= u'1' && pattern[i + 1] <= u'9';
        const int number = placeholder ? pattern[i + 1].unicode() - u'0' : 0;
        if (placeholder && number <= values.size()) {
            out += values[number - 1];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

constexpr const char* kKeptPatterns[] = {
    kNoTlsOnPort,       kCouldNotConnect,
    kConnectionRefused, kNoAnswerInTime,
    kUnreachable,       kSocketError,
    kNameNotFound,      kNameNotNow,
    kNameLookupFailed,  kBadPort,
    kTlsUnavailable,    kTlsTimedOut,
    kTlsFailed,         kCertificateRefused,
    kHandshakeEnded,    kNotConnected,
    kServerClosed,      kReadTimedOut,
    kWriteTimedOut,     kReplyOutOfTurn,
    kMalformedReply,    kTooManyLines,
    kLineTooLong,       kStartTlsWithdrawn,
    kNotEncrypted,      kNoStartTlsForToken,
    kNoTokenMechanism,  kTokenOnlySecure,
    kNoToken,           kAttachmentUnreadable,
    kSocketErrorAfter,  kLineBreakIn,
    kUnsafeAddress,     kNoBoundary,
    kSenderAddress,     kSenderName,
    kReplyToAddress,    kReplyToName,
    kSubject,           kMessageId,
    kContentType,       kRecipientAddress,
    kAttachmentName,    kTextPartType,
    kPictureName,       kPictureId,
    kIsEmpty,           kHoldsControl,
    kHoldsBlank,        kHoldsCharacter,
    kHoldsNoAddress,    kHoldsAddresses,
    kTheAddress,        kItHoldsNoAddress,
    kItNamesMailboxes,  kNotOneMailbox,
};

}  // namespace

QString shownStatus(const char* text, const QStringList& values) {
    return filled(QCoreApplication::translate(kTextContext, text), values);
}

std::string keptWords(const char* pattern, const QStringList& values) {
    return filled(QString::fromUtf8(pattern), values).toStdString();
}

std::span<const char* const> keptPatterns() { return kKeptPatterns; }

}  // namespace net
