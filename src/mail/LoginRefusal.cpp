#include "mail/LoginRefusal.h"

#include "mail/ShownTexts.h"

#include <QRegularExpression>

namespace mail {

namespace {

// The enhanced status code at the start of a reply text (RFC 3463), e.g. "5.7.139".
QString enhancedCodeOf(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^\\s*([245]\\.\\d{1,3}\\.\\d{1,3})\\b"));
    return code.match(text).captured(1);
}

const char* const kWrongPassword = QT_TRANSLATE_NOOP(
    "mail",
    "The user name or the password is wrong: check both under Username and Password in the "
    "Setup window (some providers, Google among them, take an app password there instead of "
    "the account's own).");

const char* const kWrongToken = QT_TRANSLATE_NOOP(
    "mail",
    "The server did not take the account's token: the account signed in may not be the one "
    "under Username, or it may not be allowed to send mail over SMTP. Sign in again with the "
    "account of the settings (Setup window, or tessaly-send --sign-in).");

// Microsoft 365 answers 5.7.139 when authenticated SMTP is off for the organisation or for
// the mailbox, which is its default for new tenants.
QString microsoftSmtpAuthOff(const QString& text) {
    QString where =
        Shown(QT_TRANSLATE_NOOP("mail", "for the organisation (tenant) or for this mailbox"));
    if (text.contains(QLatin1String("for the Tenant"), Qt::CaseInsensitive))
        where = Shown(QT_TRANSLATE_NOOP("mail", "for the whole organisation (tenant)"));
    else if (text.contains(QLatin1String("for the Mailbox"), Qt::CaseInsensitive))
        where = Shown(QT_TRANSLATE_NOOP("mail", "for this mailbox"));
    return Shown(
               QT_TRANSLATE_NOOP(
                   "mail",
                   "Microsoft 365 has authenticated SMTP (SMTP AUTH) turned off %1. An "
                   "administrator "
                   "turns it on for this mailbox in the Microsoft 365 admin center (Users, Active "
                   "users, the mailbox, Mail, Manage email apps, tick \"Authenticated SMTP\"), or "
                   "for the whole organisation in the Exchange admin center (Settings, Mail flow, "
                   "untick \"Turn off SMTP AUTH protocol for your organization\"). The change can "
                   "take an hour to apply."))
        .arg(where);
}

}  // namespace

QString LoginRefusalCause(int code, const QString& text, bool oauth) {
    const QString enhanced = enhancedCodeOf(text);
    if (enhanced == QLatin1String("5.7.139")) {
        if (text.contains(QLatin1String("SmtpClientAuthentication is disabled"),
                          Qt::CaseInsensitive))
            return microsoftSmtpAuthOff(text);
        return Shown(QT_TRANSLATE_NOOP(
            "mail",
            "Microsoft 365 refused the sign-in for this account; the server's words above say "
            "why (a policy of the organisation, such as security defaults, may block it)."));
    }
    if (code >= 400 && code < 500)
        return Shown(QT_TRANSLATE_NOOP(
            "mail",
            "The server could not check the sign-in just now (a temporary failure); try again "
            "later."));
    if (code == 530 || code == 538)
        return Shown(QT_TRANSLATE_NOOP(
            "mail",
            "The server takes the sign-in only over a secure connection: tick \"This server "
            "requires a secure connection\" and give the server's port for it (often 465)."));
    if (code == 534)
        return Shown(QT_TRANSLATE_NOOP(
            "mail",
            "The server wants another kind of sign-in for this account (an app password, or a "
            "first sign-in in a browser); the server's words above say which."));
    if (code == 504 || code == 0)
        return Shown(QT_TRANSLATE_NOOP(
            "mail",
            "The server does not offer this way of signing in: choose another Type in the "
            "Setup window."));
    return Shown(oauth ? kWrongToken : kWrongPassword);
}

}  // namespace mail
