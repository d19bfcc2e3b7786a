#pragma once

#include "mail/Placeholders.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace db {
class Query;
}

namespace mail {

class MailTransport;
class RecipientTicks;
class SendRunFrontEnd;
class SendRunWindow;

// What the operator wrote, as the run starts.
struct SendRunFields {
    QString server;
    QString from;
    QString subject;
    QString body;
    // The chosen attachment paths, in the order chosen. Kept as a list: a path that itself
    // holds ", " stays one attachment.
    QStringList attachments;
    // A formatted body (Markdown, see FormattedBody), sent with a plain-text part made from
    // it in place of `body`; empty: `body` goes as the one plain-text part.
    // (Given a default, so that the front ends that send plain text need not name them.)
    QString markdown = {};
    // Where the formatted body's pictures named by a relative path are.
    QString markdownFolder = {};
    // Where the clients' replies go when not to the sender: one mailbox, as the "From:"
    // field names one; empty: no Reply-To.
    QString replyTo = {};
};

// The stored session values the run passes on (the mail settings cache).
struct SessionSettings {
    QString type;
    QString port;
    QString username;
    QString password;
    qint32 ssl = 0;  // only exactly 1 asks for a secure connection
};

// One ticked client, as the run's report and its observers name it.
struct RunClient {
    qint32 id = 0;
    QString email;
    QString fullName;
};

struct FailedClient {
    RunClient client;
    QString reason;
};

// What became of every ticked client of a run that got as far as the clients.
struct SendRunReport {
    enum class End {
        Finished,           // every ticked client was tried
        Stopped,            // the operator stopped the run
        QuotaReached,       // the server named a sending quota; the rest was not tried
        ReconnectFailed,    // the connection could not be remade before a client
        LoginRefused,       // the server refused the sign-in; the rest was not tried
        SignInUnavailable,  // a new token could not be had from the provider for now
        Error,              // the run's general error handling ended it
    };
    End end = End::Finished;
    QList<RunClient> sent;
    QList<FailedClient> failed;
    // The end of the message was on its way when the connection ended or the run gave up
    // waiting for the server: the server may or may not have taken it.
    QList<RunClient> unknown;
    // Never tried, or cut off before the end of their message was written.
    QList<RunClient> notTried;
};

// How a run ended, for front ends that report it (the command-line sender's exit status).
struct SendRunResult {
    enum class Outcome {
        NotStarted,   // a check or a question refused the run; nothing was connected
        NothingLeft,  // every chosen client was left out as having the mailing already
        Finished,     // every ticked client was tried
        EndedEarly,   // the run's error handling, the reconnect failure or a refused
                      // sign-in ended it
        Stopped,      // stopped by the operator, or by a server's sending quota
    };
    Outcome outcome = Outcome::NotStarted;
    // The failures of a finished run, for the failed-address report; empty after an early
    // end, whose failures are in `report`.
    QStringList failedAddresses;
    QStringList failedReasons;
    SendRunReport report;
};

// Per-client events of a run, in the order they happen, for a log of what was sent.
// "About to send" comes before each attempt's data goes out; each client then ends with
// exactly one of sent, failed, unknown or not sent, or is reported not tried when the run
// ends early.
class SendRunObserver {
public:
    virtual ~SendRunObserver() = default;
    // `messageId` is the Message-ID the message goes out with, without angle brackets.
    virtual void aboutToSend(const RunClient& client, const QString& messageId) = 0;
    // `reply` is the server's final reply ("250 ..."), `messageId` the Message-ID sent.
    virtual void sent(const RunClient& client, const QString& reply, const QString& messageId) = 0;
    virtual void failed(const RunClient& client, const QString& reason) = 0;
    virtual void unknown(const RunClient& client) = 0;
    virtual void notTried(const RunClient& client) = 0;
    // The attempt ended before the end of the message was written: it was not delivered.
    virtual void notSent(const RunClient& client, const QString& reason) = 0;
    // The run is about to show how it ended: what is held back is written now, so that a
    // process ended while a box waits leaves a complete record.
    virtual void settle() = 0;
};

// Thrown by an observer that could not record an event: the run ends through its general
// error handling, and no further message goes out.
struct RecordFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The run's sense of time: a monotonic clock in milliseconds and waiting on it. Tests put a
// clock of their own here, so that minutes of pacing and retry waits pass at once.
class RunClock {
public:
    virtual ~RunClock() = default;
    virtual qint64 nowMs() = 0;
    // Returns when nowMs() reaches `untilMs`, or earlier once `stopRequested` answers true.
    virtual void waitUntil(qint64 untilMs, const std::function<bool()>& stopRequested) = 0;
};

// The steady clock; while it waits it calls `idle` at least every 20 ms (the window keeps
// painting and answering from there).
class SteadyRunClock : public RunClock {
public:
    explicit SteadyRunClock(std::function<void()> idle = {}) : idle_(std::move(idle)) {}
    qint64 nowMs() override;
    void waitUntil(qint64 untilMs, const std::function<bool()>& stopRequested) override;

private:
    std::function<void()> idle_;
};

// What the operator can change while a run goes on, and the pace it keeps.
struct SendRunControl {
    // Messages per minute, never exceeded over any 60 seconds; 0: as fast as the server
    // takes them.
    int pacePerMinute = 0;
    // Set (from any thread, or a signal handler) to end the run after the message in flight.
    std::atomic<bool> stopRequested{false};
};

// How a server's refusal is handled.
enum class RefusalKind {
    Permanent,  // the client fails
    Temporary,  // wait and try the same client again
    RateLimit,  // as Temporary, and the pace of the rest of the run is lowered
    Quota,      // a sending quota is used up: the run stops
};
RefusalKind ClassifyRefusal(int code, const QString& text);

// The waits before the second, third and fourth try of a client refused for the moment.
inline constexpr int kRetryWaitsSeconds[] = {30, 60, 120};

// Everything one run works on. The front end, transport, query and ticks belong to the
// caller and outlive the run.
struct SendRunContext {
    SendRunFields fields;
    SessionSettings settings;
    MailTransport* mail = nullptr;
    db::Query* clients = nullptr;  // on the composition window's client statement
    const RecipientTicks* ticks = nullptr;
    QVector<qint32>* selectedIds = nullptr;
    SendRunFrontEnd* frontEnd = nullptr;
    SendRunWindow* window = nullptr;  // none: a front end without a window
    Clock clock = [] { return QDateTime::currentDateTime(); };
    DateTimeSeparators separators = SeparatorsOf(QLocale::system());
    // Optional: pace and stop (none: no pace, never stopped), the run's timing, and a log.
    SendRunControl* control = nullptr;
    RunClock* runClock = nullptr;
    SendRunObserver* observer = nullptr;
    // Each client's own attachments (client ID -> paths, in the order chosen), filled and
    // checked before the run; none: every client gets `fields.attachments`.
    const QHash<qint32, QStringList>* clientAttachments = nullptr;
};

// One bulk mailing: checks, preparation, one message per ticked client over one
// connection, then the summary and the closing steps. An error while the session is set
// up (a port that is not a number) passes to the caller before anything is connected;
// every later error is handled and shown here.
SendRunResult RunSend(SendRunContext& context);

// The run's own texts.
inline constexpr const char* kNoInternetMessage =
    QT_TRANSLATE_NOOP("mail", "There is no active internet connection");
inline constexpr const char* kEnterServerMessage =
    QT_TRANSLATE_NOOP("mail", "Enter the email server");
inline constexpr const char* kEnterFromMessage =
    QT_TRANSLATE_NOOP("mail", "Enter the from address");
inline constexpr const char* kEmailSuccessfulMessage =
    QT_TRANSLATE_NOOP("mail", "Email successful");
inline constexpr const char* kSomeFailedQuestion = QT_TRANSLATE_NOOP(
    "mail",
    "Some emails failed to be sent, would you like to see a list of the email addresses that "
    "failed to send?");
inline constexpr const char* kReconnectFailedMessage =
    QT_TRANSLATE_NOOP("mail", "A connection could not be remade to the SMTP socket.");
inline constexpr const char* kExceptionPrefix =
    QT_TRANSLATE_NOOP("mail", "An exception has occured: ");
inline constexpr const char* kStoppedMessage = QT_TRANSLATE_NOOP(
    "mail", "Sending was stopped. The clients not tried have not been sent anything.");
inline constexpr const char* kLoginRefusedMessage = QT_TRANSLATE_NOOP(
    "mail", "The server refused the sign-in, so sending stopped before the next client: ");
inline constexpr const char* kSignInUnavailableMessage = QT_TRANSLATE_NOOP(
    "mail", "The sign-in could not be renewed, so sending stopped before the next client: ");
inline constexpr const char* kQuotaMessage =
    QT_TRANSLATE_NOOP("mail", "The server will take no more messages for now (a sending quota): ");
inline constexpr const char* kFailedLinePrefix = QT_TRANSLATE_NOOP("mail", "Failed: ");
inline constexpr const char* kNotSentLinePrefix = QT_TRANSLATE_NOOP("mail", "Not sent: ");
inline constexpr const char* kUnknownLinePrefix = QT_TRANSLATE_NOOP("mail", "May have arrived: ");
inline constexpr const char* kLineBreakInAddress =
    QT_TRANSLATE_NOOP("mail", "The address holds a line break; nothing was sent to it");

}  // namespace mail
