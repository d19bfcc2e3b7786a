#include "RunFakes.h"

#include "mail/OAuthAccounts.h"

void ScriptedTransport::Send() {
    attempts.append({recipient_, now ? now() : 0});
    QStringList& queue = replies[recipient_];
    const QString reply = queue.isEmpty() ? QStringLiteral("250") : queue.takeFirst();
    if (reply == QLatin1String("drop")) {
        open = false;
        throw net::SmtpError(net::SmtpError::Kind::ConnectionClosed,
                             "The server closed the connection.");
    }
    if (reply == QLatin1String("cut") || reply == QLatin1String("lost")) {
        open = false;
        throw mail::SendFailure(reply == QLatin1String("cut")
                                    ? mail::SendFailureKind::NotSent
                                    : mail::SendFailureKind::MaybeDelivered,
                                "The connection was lost.");
    }
    if (reply.startsWith(QLatin1String("auth ")))
        throw net::AuthenticationRefused(reply.mid(9).toStdString(), reply.mid(5, 3).toInt());
    if (reply == QLatin1String("provider down"))
        throw oauth::SignInError(
            "The sign-in for ann@tenant.test stays stored, but a new token "
            "could not be had: temporarily_unavailable.",
            oauth::SignInError::Kind::Temporary);
    if (reply == QLatin1String("sign in"))
        throw mail::SignInNeeded("Sign in again: the sign-in for ann@tenant.test was revoked.");
    const int code = reply.left(3).toInt();
    if (code != 250)
        throw net::SmtpError(net::SmtpError::Kind::Reply, reply.mid(4).toStdString(), code);
}

QStringList emailsOf(const QList<mail::RunClient>& clients) {
    QStringList emails;
    for (const mail::RunClient& c : clients) emails.append(c.email);
    return emails;
}
