/*
 * Prints the send log's mailings, or the clients of one mailing, to stdout. Each entry becomes
 * either one compact JSON object or one line of text, and the text form goes through
 * ConsoleFrontEnd so that control characters show as escapes.
 */
#include "HistoryPrinter.h"

#include "ConsoleFrontEnd.h"

#include "mail/SendLog.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

namespace {

// Compact JSON has no line breaks of its own, and those inside strings are escaped, so each object
// stays on one line.
void printJson(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
}

// Used for the text form only; the JSON form prints the logged time in ISO format with
// milliseconds.
QString localTime(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QJsonObject jsonOf(const mail::MailingEntry& m) {
    QJsonArray attachments;
    // Only the file name is printed: "/data/a/offer.pdf" becomes "offer.pdf".
    for (const mail::LoggedAttachment& a : m.attachments)
        attachments.append(QFileInfo(a.path).fileName());
    return {{"id", m.id},
            {"when", m.when.toString(Qt::ISODateWithMs)},
            {"user", m.user},
            {"database", m.key.databaseFile},
            {"server", m.server},
            {"from", m.key.from},
            {"subject", m.key.subject},
            {"digest", m.key.digest},
            {"attachments", attachments},
            {"sent", m.sent},
            {"failed", m.failed},
            {"unknown", m.unknown},
            {"not_tried", m.notTried}};
}

QJsonObject jsonOf(const mail::AttemptEntry& a) {
    return {{"client_id", a.clientId},
            {"address", a.address},
            {"outcome", mail::OutcomeText(a.outcome)},
            {"reply", a.reply},
            {"message_id", a.messageId},
            {"time", a.when.toString(Qt::ISODateWithMs)}};
}

}  // namespace

void PrintMailings(const mail::SendLog& log, int count, bool json) {
    for (const mail::MailingEntry& m : log.mailings(count)) {
        if (json) {
            printJson(jsonOf(m));
            continue;
        }
        // The subject is filled in last, so a "%3" inside it is not taken for a placeholder by a
        // later arg call.
        ConsoleFrontEnd::toStdout(
            QStringLiteral("%1  %2  sent %3, failed %4, unknown %5, not tried %6  %7")
                .arg(m.id)
                .arg(localTime(m.when))
                .arg(m.sent)
                .arg(m.failed)
                .arg(m.unknown)
                .arg(m.notTried)
                .arg(m.key.subject));
    }
}

void PrintMailingClients(const mail::SendLog& log, qint64 mailingId, bool json) {
    // The result is unused; the call is here to throw on an unknown ID before anything is printed.
    log.mailing(mailingId);
    for (const mail::AttemptEntry& a : log.attempts(mailingId)) {
        if (json) {
            printJson(jsonOf(a));
            continue;
        }
        // The four-text arg call replaces its placeholders in one pass, so a "%5" inside an
        // address is left as it is.
        ConsoleFrontEnd::toStdout(
            QStringLiteral("%1  %2  %3  %4  %5")
                .arg(a.clientId)
                .arg(a.address, mail::OutcomeText(a.outcome), localTime(a.when), a.reply));
    }
}
