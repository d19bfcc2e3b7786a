#pragma once

#include "mail/SendLog.h"
#include "mail/SendRun.h"

#include <QHash>
#include <QList>

namespace mail {

// The key of a mailing with these fields, to the clients of `databaseFile`. Attachments are
// read here; one that cannot be read counts as empty.
MailingKey KeyOf(const SendRunFields& fields, const QString& databaseFile);

// Writes a run's per-client events into the send log, as one run of a mailing. A log that
// cannot be written ends the run (RecordFailure) before another message goes out.
class SendLogRecorder : public SendRunObserver {
public:
    // Starts the mailing's entry with every chosen client "not tried"; throws
    // mail::SendLogError when the log cannot be written, so that nothing is sent without a
    // record.
    // `clientFiles`: each client's own attachments, when the mailing's paths hold placeholders.
    SendLogRecorder(mail::SendLog& log, const mail::MailingKey& key, const SendRunFields& fields,
                    const QList<RunClient>& chosen,
                    const QHash<qint32, QList<mail::LoggedAttachment>>& clientFiles = {});

    void aboutToSend(const RunClient& client, const QString& messageId) override;
    void sent(const RunClient& client, const QString& reply, const QString& messageId) override;
    void failed(const RunClient& client, const QString& reason) override;
    void unknown(const RunClient& client) override;
    void notTried(const RunClient& client) override;
    void notSent(const RunClient& client, const QString& reason) override;
    void settle() override;

    // After the run: writes what is still held back. Throws mail::SendLogError when the log
    // cannot be written.
    void finish();
    // Instead of finish(), after a run that never started: its entry is removed.
    void discard();

    qint64 mailingId() const { return mailingId_; }

private:
    template <typename Write>
    void record(Write&& write);

    mail::SendLog& log_;
    qint64 mailingId_ = 0;
    QHash<qint32, QString> messageIds_;  // the Message-ID of each client's last attempt
};

// The clients of `ticked` (ID -> address) that an earlier run of the same mailing reached.
struct RepeatedClients {
    QList<qint32> sent;     // surely received it
    QList<qint32> unknown;  // may have received it
    QDateTime firstSent;    // UTC; invalid when `sent` is empty
    QDateTime firstUnknown;
    bool any() const { return !sent.isEmpty() || !unknown.isEmpty(); }
};
// `ownFiles`: each client's own attachments, when the mailing gives it files of its own (a
// client sent other files before has not received this mailing).
RepeatedClients FindRepeatedClients(
    const mail::SendLog& log, const mail::MailingKey& key, const QList<RunClient>& ticked,
    const QHash<qint32, QList<mail::LoggedAttachment>>& ownFiles = {});

// The questions asked before a repeated mailing, each answered Yes (skip them) or No (send
// again): one for the clients who surely received it, one naming those who may have.
QString RepeatQuestion(const RepeatedClients& repeated);
QString UnknownRepeatQuestion(const RepeatedClients& repeated, const QList<RunClient>& ticked);

// A new mailing that finishes an earlier one: its subject and body, the attachments whose
// files are still as they were sent, and the clients who did not surely get it.
struct MailingDraft {
    QString subject;
    QString body;
    QStringList attachments;
    QStringList changedAttachments;  // left out: changed or gone since
    QList<qint32> clientIds;         // not tried, and when asked for failed and unknown
};
// Throws mail::SendLogError when the log holds no such mailing.
MailingDraft DraftToFinish(const mail::SendLog& log, qint64 mailingId, bool alsoFailedAndUnknown);

}  // namespace mail
