#include "mail/SendLogRecorder.h"

#include "mail/ShownTexts.h"

#include <QCryptographicHash>
#include <QFileInfo>

namespace mail {

namespace {

QString dayOf(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString addressesOf(const QList<qint32>& ids, const QList<RunClient>& ticked) {
    QStringList addresses;
    for (const RunClient& client : ticked)
        if (ids.contains(client.id)) addresses.append(client.email);
    return addresses.join(QStringLiteral(", "));
}

}  // namespace

namespace {

QList<mail::LoggedClient> loggedClients(
    const QList<RunClient>& clients,
    const QHash<qint32, QList<mail::LoggedAttachment>>& clientFiles) {
    QList<mail::LoggedClient> logged;
    logged.reserve(clients.size());
    for (const RunClient& c : clients) logged.append({c.id, c.email, clientFiles.value(c.id)});
    return logged;
}

}  // namespace

MailingKey KeyOf(const SendRunFields& fields, const QString& databaseFile) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QByteArray body = fields.body.toUtf8();
    hash.addData(QByteArray::number(body.size()) + ':' + body);
    // A formatted body counts too (a plain-text mailing's key stays as it always was).
    if (!fields.markdown.isEmpty()) {
        const QByteArray markdown = fields.markdown.toUtf8();
        hash.addData(":markdown:" + QByteArray::number(markdown.size()) + ':' + markdown);
    }
    for (const QString& path : fields.attachments)
        hash.addData(QByteArray(":") + FileDigest(path).toLatin1());
    const QFileInfo info(databaseFile);
    const QString canonical = info.canonicalFilePath();
    return {canonical.isEmpty() ? info.absoluteFilePath() : canonical, fields.from, fields.subject,
            QString::fromLatin1(hash.result().toHex())};
}

SendLogRecorder::SendLogRecorder(mail::SendLog& log, const mail::MailingKey& key,
                                 const SendRunFields& fields, const QList<RunClient>& chosen,
                                 const QHash<qint32, QList<mail::LoggedAttachment>>& clientFiles)
    : log_(log),
      mailingId_(log.beginMailing(key, fields.server, fields.body, fields.attachments,
                                  loggedClients(chosen, clientFiles))) {}

template <typename Write>
void SendLogRecorder::record(Write&& write) {
    try {
        write();
    } catch (const mail::SendLogError& e) {
        throw RecordFailure(
            Shown(QT_TRANSLATE_NOOP("mail",
                                    "The send log could not be written, so sending stopped: "))
                .toStdString() +
            e.what());
    }
}

void SendLogRecorder::aboutToSend(const RunClient& client, const QString& messageId) {
    messageIds_.insert(client.id, messageId);
    record([&] { log_.aboutToSend(mailingId_, client.id, client.email, messageId); });
}

void SendLogRecorder::sent(const RunClient& client, const QString& reply,
                           const QString& messageId) {
    record([&] {
        log_.ended(mailingId_, client.id, client.email, mail::Outcome::Sent, reply, messageId);
    });
}

void SendLogRecorder::failed(const RunClient& client, const QString& reason) {
    record([&] {
        log_.ended(mailingId_, client.id, client.email, mail::Outcome::Failed, reason,
                   messageIds_.value(client.id));
    });
}

void SendLogRecorder::unknown(const RunClient& client) {
    record([&] {
        log_.ended(mailingId_, client.id, client.email, mail::Outcome::Unknown, {},
                   messageIds_.value(client.id));
    });
}

void SendLogRecorder::notTried(const RunClient& client) {
    record(
        [&] { log_.ended(mailingId_, client.id, client.email, mail::Outcome::NotTried, {}, {}); });
}

void SendLogRecorder::notSent(const RunClient& client, const QString& reason) {
    record([&] {
        log_.ended(mailingId_, client.id, client.email, mail::Outcome::NotTried,
                   QString::fromLatin1(kNotSentLinePrefix) + reason, {});
    });
}

void SendLogRecorder::settle() {
    record([&] { log_.flush(); });
}

void SendLogRecorder::finish() { log_.flush(); }

void SendLogRecorder::discard() { log_.discardMailing(mailingId_); }

RepeatedClients FindRepeatedClients(const mail::SendLog& log, const mail::MailingKey& key,
                                    const QList<RunClient>& ticked,
                                    const QHash<qint32, QList<mail::LoggedAttachment>>& ownFiles) {
    QHash<qint32, QString> addresses;
    QHash<qint32, QString> prints;
    for (const RunClient& client : ticked) {
        addresses.insert(client.id, client.email);
        if (const auto files = ownFiles.constFind(client.id); files != ownFiles.cend())
            prints.insert(client.id, mail::OwnFilesPrint(*files));
    }
    const mail::EarlierDeliveries earlier = log.earlierDeliveries(key, addresses, prints);
    RepeatedClients repeated;
    for (const RunClient& client : ticked) {
        if (const auto at = earlier.sent.constFind(client.id); at != earlier.sent.cend()) {
            repeated.sent.append(client.id);
            if (!repeated.firstSent.isValid() || *at < repeated.firstSent) repeated.firstSent = *at;
        } else if (const auto at = earlier.unknown.constFind(client.id);
                   at != earlier.unknown.cend()) {
            repeated.unknown.append(client.id);
            if (!repeated.firstUnknown.isValid() || *at < repeated.firstUnknown)
                repeated.firstUnknown = *at;
        }
    }
    return repeated;
}

QString RepeatQuestion(const RepeatedClients& repeated) {
    return Shown(QT_TRANSLATE_NOOP(
                     "mail",
                     "%L1 of the ticked clients already received this mailing on %2. Skip them?"))
        .arg(repeated.sent.size())
        .arg(dayOf(repeated.firstSent));
}

QString UnknownRepeatQuestion(const RepeatedClients& repeated, const QList<RunClient>& ticked) {
    return Shown(
               QT_TRANSLATE_NOOP(
                   "mail",
                   "%L1 of the ticked clients may have received this mailing on %2 (the connection "
                   "ended after their whole message had gone out, before the server answered): "
                   "%3. Skip them (Yes) or send to them again (No)?"))
        .arg(repeated.unknown.size())
        .arg(dayOf(repeated.firstUnknown), addressesOf(repeated.unknown, ticked));
}

MailingDraft DraftToFinish(const mail::SendLog& log, qint64 mailingId, bool alsoFailedAndUnknown) {
    const mail::MailingEntry mailing = log.mailing(mailingId);
    MailingDraft draft;
    draft.subject = mailing.key.subject;
    draft.body = log.bodyOf(mailingId);
    for (const mail::LoggedAttachment& a : mailing.attachments) {
        const bool unchanged = mail::FileDigest(a.path) == a.digest && !a.digest.isEmpty();
        (unchanged ? draft.attachments : draft.changedAttachments).append(a.path);
    }
    for (const mail::AttemptEntry& a : log.attempts(mailingId)) {
        const bool wanted = a.outcome == mail::Outcome::NotTried ||
                            (alsoFailedAndUnknown && a.outcome != mail::Outcome::Sent);
        if (wanted) draft.clientIds.append(a.clientId);
    }
    return draft;
}

}  // namespace mail
