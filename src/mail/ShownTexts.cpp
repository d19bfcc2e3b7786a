#include "mail/ShownTexts.h"

#include "common/ShownText.h"
#include "mail/MailTransport.h"
#include "mail/SendRun.h"
#include "mail/SmtpMailTransport.h"
#include "platform/db/DbTexts.h"
#include "platform/net/NetTexts.h"
#include "platform/oauth/OAuthTexts.h"

#include <QCoreApplication>

namespace mail {

namespace {

// Every text of the mailing that a log or a report keeps, the more particular first.
constexpr const char* kKeptTexts[] = {
    kLineBreakInAddress,
    kMessageNotSent,
    kGivenUpAfterStop,
};

// What the send log puts before a kept reason.
constexpr const char* kKeptPrefixes[] = {kNotSentLinePrefix};

}  // namespace

QString Shown(const char* text) { return QCoreApplication::translate(kTextContext, text); }

QString ShownKept(const QString& kept) {
    for (const char* prefix : kKeptPrefixes) {
        const QLatin1String english(prefix);
        if (kept.startsWith(english)) return Shown(prefix) + ShownKept(kept.mid(english.size()));
    }
    const KnownTexts known[] = {{kTextContext, kKeptTexts},
                                {net::kTextContext, net::keptPatterns()},
                                {oauth::kTextContext, oauth::keptPatterns()},
                                {db::kTextContext, db::keptPatterns()}};
    return shownText(known, kept);
}

}  // namespace mail
