#include "RunFakes.h"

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
        throw SendFailure(reply == QLatin1String("cut") ? SendFailureKind::NotSent
                                                        : SendFailureKind::MaybeDelivered,
                          "The connection was lost.");
    }
    const int code = reply.left(3).toInt();
    if (code != 250)
        throw net::SmtpError(net::SmtpError::Kind::Reply, reply.mid(4).toStdString(), code);
}

QStringList emailsOf(const QList<RunClient>& clients) {
    QStringList emails;
    for (const RunClient& c : clients) emails.append(c.email);
    return emails;
}
