#include "mail/SmtpSession.h"

#include "mail/OAuthAccounts.h"
#include "mail/PasswordProtection.h"
#include "mail/ShownTexts.h"

#include <cerrno>
#include <stdexcept>

namespace mail {

namespace {

const QString kSimpleLogin = QStringLiteral("Simple Login");

// The conversion error, naming the setting it came from so that a person knows where to look.
// It is shown at once (the uncaught-error box, the tool's error line) and never kept.
[[noreturn]] void notAnInteger(const QString& text) {
    throw std::runtime_error(
        Shown(QT_TRANSLATE_NOOP("mail", "'%1' is not a valid integer value for the Port setting"))
            .arg(text)
            .toStdString());
}

}  // namespace

int portFromText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Refuses an empty text, one of blanks only and a lone sign; without this they would all read
    // as port 0.
    if (i == text.size()) notAnInteger(text);
    long long value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) notAnInteger(text);
        value = value * 10 + (c.unicode() - '0');
        // Checking after each digit keeps value small enough that the next multiplication by ten
        // cannot overflow. 2147483648 itself passes here because "-2147483648" is a valid int;
        // without the minus sign, the check after the loop refuses it.
        if (value > 2147483648LL) notAnInteger(text);
    }
    if (negative) value = -value;
    if (value > 2147483647LL) notAnInteger(text);
    return static_cast<int>(value);
}

SmtpSession::SmtpSession() = default;

void SmtpSession::SetUpSmtpSession(const QString& host, const QString& authenticationType,
                                   bool secure, const QString& port, const QString& userName,
                                   const QString& password) {
    client_.setHost(host);
    const std::optional<OAuthProvider> provider = oauthProviderOf(authenticationType);
    if (authenticationType == kSimpleLogin) {
        client_.setAuthentication(net::SmtpAuthentication::Login);
        client_.setUseEhlo(true);
    } else if (provider) {
        // The token is asked for when the client signs in, under the account it then holds.
        client_.setAuthentication(net::SmtpAuthentication::OAuth2);
        client_.setUseEhlo(true);
        client_.setAccessTokenSource([this, provider](bool renew) {
            return accessToken(*provider, client_.username(), renew, onStatus_);
        });
    } else {
        client_.setAuthentication(net::SmtpAuthentication::None);
    }
    if (secure) client_.setUseTls(true);
    client_.setPort(portFromText(port));
    if (!userName.isEmpty()) client_.setUsername(userName);
    if (!password.isEmpty()) client_.setPassword(password);
    // Read at every set-up: the person may have changed it in the settings window meanwhile.
    client_.setPasswordPolicy(passwordPolicy());
}

void SmtpSession::Connect() { client_.connect(); }
void SmtpSession::Send(const net::MailMessage& message) { client_.send(message); }
bool SmtpSession::Connected() { return client_.connected(); }
void SmtpSession::Disconnect() { client_.disconnect(); }

void SmtpSession::setOnStatus(StatusHandler handler) {
    onStatus_ = handler;
    client_.setStatusHandler(std::move(handler));
}

bool IsSmtpTimeout(const std::exception& error) {
    const auto* failure = dynamic_cast<const net::SmtpError*>(&error);
    return failure && failure->systemError() == ETIMEDOUT;
}

}  // namespace mail
