#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace mail {

// The log cannot be opened or written; what() names the file and the reason.
struct SendLogError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The log is not a sound SQLite database: it is left as it is, and a new one is started only
// when the operator asks for it (SendLog::Opening::StartAfresh).
struct SendLogDamaged : SendLogError {
    using SendLogError::SendLogError;
};

// What became of one client in one run. `Sending` is an attempt whose end was never
// recorded (the process ended while the message was on its way): it reads as unknown.
enum class Outcome { Sending, Sent, Failed, Unknown, NotTried };

// "sent", "failed", "unknown" (also for Sending) or "not tried", as files and the tools
// write it.
QString OutcomeText(Outcome outcome);
// The same in the reader's language.
QString ShownOutcomeText(Outcome outcome);

// What identifies a mailing across runs: the same text and attachments (by content), from
// the same sender, under the same subject, to the clients of the same database file.
struct MailingKey {
    QString databaseFile;  // absolute, links resolved
    QString from;
    QString subject;
    QString digest;  // SHA-256 (hex) of the body template and of each attachment's content
};

// SHA-256 (hex) of a file's content; empty when it cannot be read.
QString FileDigest(const QString& path);

struct LoggedAttachment {
    QString path;
    QString digest;  // of the content when the mailing was sent
};
// What tells one client's own files apart across runs: their digests in order.
QString OwnFilesPrint(const QList<LoggedAttachment>& files);

// One run of a mailing, with its clients counted by outcome.
struct MailingEntry {
    qint64 id = 0;
    QDateTime when;  // the run's start, UTC
    QString user;    // the account that sent it
    QString server;
    MailingKey key;
    QList<LoggedAttachment> attachments;
    int sent = 0;
    int failed = 0;
    int unknown = 0;  // unknown or never recorded as ended
    int notTried = 0;
};

// One client's attempt in a run.
struct AttemptEntry {
    qint32 clientId = 0;
    QString address;
    Outcome outcome = Outcome::Sending;
    QString reply;  // the server's reply, or the reason of a failure
    QString messageId;
    QDateTime when;  // UTC
};

// A chosen client as the log names it, with the files of its own when the mailing's
// attachment paths hold placeholders (the file each got, and its digest when the run began).
struct LoggedClient {
    qint32 id = 0;
    QString address;
    QList<LoggedAttachment> attachments = {};
};

// The clients an earlier run of the same mailing reached.
struct EarlierDeliveries {
    // Client ID -> when it was sent (the first time).
    QHash<qint32, QDateTime> sent;
    // Clients whose message may or may not have arrived, and none has surely arrived since.
    QHash<qint32, QDateTime> unknown;
};

// The user's own record of what was sent: an SQLite database in WAL mode, private to the
// user (file 0600, folder 0700). A run's chosen clients are committed as "not tried"
// together with the mailing, before its first message; each attempt's "about to send" is
// committed before the message goes out; a process that ends at any moment after that
// commit leaves the entry behind, and it reads as unknown. Commits are
// not flushed to the disk one by one (synchronous=NORMAL): they survive the end of the
// process, however it ends; a power cut may lose the last moments of a run, never the
// log as a whole. It holds no password and no filled message: the body is kept once per
// mailing as written, with its placeholders, so that the mailing can be reopened.
class SendLog {
public:
    enum class Opening {
        Existing,     // open the log there is, or create it when there is none
        StartAfresh,  // rename whatever file is there aside and start a new, empty log
    };
    // Opens (or creates) the log at `path`, making its folder; opening writes nothing to an
    // existing log. Throws SendLogDamaged for a file that is not a sound log (left as it
    // is), and SendLogError when the log cannot be opened or created: a symbolic link or a
    // file of another user at `path` is refused.
    explicit SendLog(const QString& path, Opening opening = Opening::Existing);
    ~SendLog();
    SendLog(const SendLog&) = delete;
    SendLog& operator=(const SendLog&) = delete;

    // $XDG_STATE_HOME/tessaly/send-log.sqlite, or ~/.local/state/tessaly/send-log.sqlite.
    static QString DefaultPath();

    QString path() const;
    // After StartAfresh: empty, or a sentence naming where the earlier file was kept.
    QString setAsideNote() const;

    // A new run of the mailing, with every chosen client "not tried", in one commit;
    // answers its ID. `body` is the body as written.
    qint64 beginMailing(const MailingKey& key, const QString& server, const QString& body,
                        const QStringList& attachments, const QList<LoggedClient>& chosen);
    // Removes a run that never started (a check refused it before anything was connected).
    void discardMailing(qint64 mailingId);

    // Committed at once: the attempt of `clientId` is about to go out.
    void aboutToSend(qint64 mailingId, qint32 clientId, const QString& address,
                     const QString& messageId);
    // Recorded with the next commit (the next aboutToSend, or flush()).
    void ended(qint64 mailingId, qint32 clientId, const QString& address, Outcome outcome,
               const QString& reply, const QString& messageId);
    void flush();

    // Newest first; `limit` <= 0: all.
    QList<MailingEntry> mailings(int limit) const;
    // Throws SendLogError when there is no such mailing.
    MailingEntry mailing(qint64 mailingId) const;
    QString bodyOf(qint64 mailingId) const;
    // The files of its own one client of a mailing got, in the order chosen; empty when the
    // mailing's attachments were the same for every client.
    QList<LoggedAttachment> clientAttachments(qint64 mailingId, qint32 clientId) const;
    // In the order they were recorded; the last entry of each client only.
    QList<AttemptEntry> attempts(qint64 mailingId) const;
    // What the earlier runs of this mailing reached, for the clients whose address is still
    // the one they were sent to.
    // A client whose own files (`ownFiles`: ID -> OwnFilesPrint; none: no files of its own)
    // differ from those it got then has not received this mailing.
    EarlierDeliveries earlierDeliveries(const MailingKey& key,
                                        const QHash<qint32, QString>& addresses,
                                        const QHash<qint32, QString>& ownFiles = {}) const;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace mail
