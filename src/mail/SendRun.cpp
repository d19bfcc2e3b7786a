#include "mail/SendRun.h"

#include "common/ShownText.h"
#include "common/uGeneralCalcs.h"
#include "mail/LoginRefusal.h"
#include "mail/MailTransport.h"
#include "mail/MessageAssembly.h"
#include "mail/OAuthAccounts.h"
#include "mail/RecipientSelection.h"
#include "mail/SendRunFrontEnd.h"
#include "mail/ShownTexts.h"
#include "mail/SmtpSession.h"
#include "platform/db/Query.h"
#include "platform/net/MimeHeaders.h"
#include "platform/net/SmtpError.h"

#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>
#include <stdexcept>
#include <thread>

namespace mail {

namespace {

// The Connect before a client failed: the run ends at once, past the per-client handling.
struct ReconnectFailure {};

QString messageOf(const std::exception& e) { return QString::fromUtf8(e.what()); }

// Spaces the starts of messages evenly, so that no 60 seconds ever hold more than the pace
// allows: n + 1 starts, each at least ceil(60000 / n) ms after the one before, span a minute.
class Pace {
public:
    // A negative pace counts as 0, which means no pace.
    explicit Pace(int perMinute) : perMinute_(std::max(0, perMinute)) {}

    // Rounds the gap up: at 7 a minute it is (60000 + 6) / 7 = 8572 ms, where 8571 would let the
    // starts creep over the pace. The result 0 lies in the past for the run's clock, so the caller
    // does not wait.
    qint64 nextStartMs() const {
        if (perMinute_ == 0 || recent_.empty()) return 0;
        return recent_.back() + (60000 + perMinute_ - 1) / perMinute_;
    }

    // Starts are kept even when there is no pace, because lower() may need their number later. The
    // newest start always stays, so nextStartMs() has something to count from.
    void started(qint64 nowMs) {
        recent_.push_back(nowMs);
        while (!recent_.empty() && recent_.front() <= nowMs - 60000) recent_.pop_front();
    }

    // Halves the pace; a run without one starts from what the last minute carried.
    int lower() {
        // With no pace set and 45 starts kept, the pace becomes 22, then 11 at the next refusal.
        // It never falls below 1, since 0 would switch pacing off.
        const int base = perMinute_ > 0 ? perMinute_ : int(recent_.size());
        perMinute_ = std::max(1, base / 2);
        return perMinute_;
    }

private:
    int perMinute_;
    std::deque<qint64> recent_;  // starts of the last 60 seconds, oldest first
};

class Run {
public:
    // The own control and clock stand in when the context gives none, so the rest of the code
    // needs no null checks for them. They are declared before the references that may bind to
    // them, and `pace_` after `control_`, from which it takes its start value. The pace is copied
    // here; a later change to pacePerMinute does not reach the run.
    explicit Run(SendRunContext& c)
        : c_(c),
          fe_(*c.frontEnd),
          mail_(*c.mail),
          q_(*c.clients),
          control_(c.control ? *c.control : ownControl_),
          clock_(c.runClock ? *c.runClock : ownClock_),
          pace_(control_.pacePerMinute) {}

    SendRunResult operator()() {
        if (!passesChecks()) return result_;
        prepare();
        send();
        closingSteps();
        return result_;
    }

private:
    using End = SendRunReport::End;

    bool passesChecks() {
        if (!fe_.CheckInternetConnection()) {
            fe_.Information(Shown(kNoInternetMessage));
            return false;
        }
        if (c_.fields.server.isEmpty()) {
            fe_.Information(Shown(kEnterServerMessage));
            return false;
        }
        if (c_.fields.from.isEmpty()) {
            fe_.Information(Shown(kEnterFromMessage));
            return false;
        }
        for (const QString& fault :
             {SenderFault(c_.fields.from), ReplyToFault(c_.fields.replyTo)}) {
            if (fault.isEmpty()) continue;
            fe_.Information(fault);
            return false;
        }
        return true;
    }

    // Errors here pass to the caller: nothing is connected yet.
    void prepare() {
        window([](SendRunWindow& w) { w.ShowDetails(); });
        const SessionSettings& s = c_.settings;
        mail_.SetUpSmtpSession(c_.fields.server, s.type, s.ssl == 1, s.port, s.username,
                               s.password);
        PrepareRunMessage(mail_, c_.fields);
        filling_ = PrepareFilling(c_.fields, q_.connection());
    }

    void send() {
        window([](SendRunWindow& w) {
            w.SetSendCommand(Shown(QT_TRANSLATE_NOOP("mail", "Wait...")), false);
        });
        result_.outcome = SendRunResult::Outcome::EndedEarly;
        startedMs_ = clock_.nowMs();
        try {
            window([](SendRunWindow& w) { w.SetBusy(true); });
            connectFirst();
            FilterCheckedRecipients(q_, *c_.ticks, *c_.selectedIds);
            q_.first();
            reachedClients_ = true;
            total_ = q_.recordCount();
            if (q_.recordCount() > 0) {
                while (!q_.eof() && report().end == End::Finished) {
                    if (control_.stopRequested) {
                        report().end = End::Stopped;
                        break;
                    }
                    sendToCurrentClient();
                    if (report().end != End::Finished) break;
                    q_.next();
                    currentDone_ = false;
                }
            }
            if (report().end != End::Finished) {
                endOnRequest();
                return;
            }
            window([](SendRunWindow& w) { w.SetBusy(false); });
            summarise();
            result_.outcome = SendRunResult::Outcome::Finished;
        } catch (const ReconnectFailure&) {
            endAfterReconnectFailure();
        } catch (const std::exception& e) {
            const QString message = messageOf(e);
            if (!dynamic_cast<const RecordFailure*>(&e)) settle();
            fe_.Warning(mail::IsSmtpTimeout(e) ? Shown(mail::kSmtpTimeoutWarning)
                                               : Shown(kExceptionPrefix) + ShownKept(message));
            report().end = End::Error;
            showReportOfEarlyEnd();
            CloseQuery(q_);
            dropFailures();
        }
    }

    // A stop while the server has not yet answered the greeting leaves every client untried.
    void connectFirst() {
        try {
            mail_.Connect();
        } catch (const TransportAbandoned&) {
            report().end = End::Stopped;
        }
    }

    RunClient clientAtRecord() {
        return {qint32(q_.asInteger(QStringLiteral("ID"))), q_.asString(QStringLiteral("Email")),
                q_.asString(QStringLiteral("FullName"))};
    }

    // The fields with the client's own attachments, when it has them.
    SendRunFields fieldsFor(qint32 id) const {
        if (!c_.clientAttachments) return c_.fields;
        SendRunFields fields = c_.fields;
        fields.attachments = c_.clientAttachments->value(id);
        return fields;
    }

    void sendToCurrentClient() {
        const RunClient client = clientAtRecord();
        const MessageClient filled{client.fullName, client.email,
                                   filling_.columns.valuesOf(client.id)};
        const bool addressUsable = AssembleClientMessage(
            mail_, fieldsFor(client.id), filled,
            filling_.formatted ? &*filling_.formatted : nullptr, c_.clock, c_.separators);
        // Known before anything goes out, so that a log names the message a server may hold.
        const QString messageId = QString::fromStdString(net::newMessageId());
        mail_.SetMessageId(messageId);
        for (int retries = 0;; ++retries) {
            if (!waitUntil(pace_.nextStartMs())) return;
            bool dataGoingOut = false;
            try {
                if (!addressUsable) throw std::runtime_error(kLineBreakInAddress);
                reconnectIfClosed();
                observe([&](SendRunObserver& o) { o.aboutToSend(client, messageId); });
                pace_.started(clock_.nowMs());
                dataGoingOut = true;
                mail_.Send();
                recordSent(client);
                return;
            } catch (const ReconnectFailure&) {
                throw;
            } catch (const RecordFailure&) {
                throw;
            } catch (const TransportAbandoned& e) {
                report().end = End::Stopped;
                if (dataGoingOut && e.mayHaveArrived)
                    recordUnknown(client, messageOf(e));
                else if (dataGoingOut)
                    recordNotSent(client, messageOf(e));
                return;
            } catch (const SendFailure& e) {
                recordFailure(client, e.kind, messageOf(e));
                return;
            } catch (const net::AuthenticationRefused& e) {
                endOnRefusedLogin(refusedLoginWords(e));
                return;
            } catch (const mail::SignInNeeded& e) {
                endOnRefusedLogin(messageOf(e));
                return;
            } catch (const oauth::SignInError& e) {
                // The provider could not give a new token (after its own retries): every
                // later client would wait on it and fail the same way.
                report().end = End::SignInUnavailable;
                endWords_ = messageOf(e);
                return;
            } catch (const net::SmtpError& e) {
                if (e.kind() == net::SmtpError::Kind::Message) {
                    recordFailed(client, messageOf(e));
                    return;
                }
                // A lost connection that does not say how far the message got: it may have
                // arrived, and is never mailed again by default.
                if (e.kind() != net::SmtpError::Kind::Reply) {
                    recordUnknown(client, messageOf(e));
                    return;
                }
                if (!retryAfterRefusal(e, client, retries)) return;
            } catch (const std::exception& e) {
                recordFailed(client, messageOf(e));
                return;
            }
        }
    }

    // No message can go out on this account: the client at hand and the rest stay "not
    // tried", and the run ends with one message saying why.
    void endOnRefusedLogin(const QString& why) {
        report().end = End::LoginRefused;
        endWords_ = why;
    }

    bool oauth() const { return mail::oauthProviderOf(c_.settings.type).has_value(); }

    // The server's reply as it came (a refusal found before any reply has no code), then the
    // likely cause.
    QString refusedLoginWords(const net::AuthenticationRefused& e) const {
        const QString text = messageOf(e);
        const QString reply =
            e.replyCode() == 0 ? text : QString::number(e.replyCode()) + QLatin1Char(' ') + text;
        return reply + QLatin1Char('\r') + LoginRefusalCause(e.replyCode(), text, oauth());
    }

    // An abandoned wait keeps its type, so that it ends the run as a stop; any other
    // std::exception becomes ReconnectFailure, which ends the run instead of failing the clients
    // one by one.
    void reconnectIfClosed() {
        if (mail_.Connected()) return;
        try {
            mail_.Connect();
        } catch (const TransportAbandoned&) {
            throw;
        } catch (const std::exception&) {
            throw ReconnectFailure{};
        }
    }

    // True when the client is to be tried again; otherwise its end has been recorded (or
    // the run ends and leaves it untried).
    bool retryAfterRefusal(const net::SmtpError& e, const RunClient& client, int retries) {
        const QString text = messageOf(e);
        const RefusalKind kind = ClassifyRefusal(e.replyCode(), text);
        const QString words = QString::number(e.replyCode()) + QLatin1Char(' ') + text;
        if (kind == RefusalKind::Quota) {
            report().end = End::QuotaReached;
            endWords_ = words;
            return false;
        }
        if (kind == RefusalKind::Permanent || retries >= int(std::size(kRetryWaitsSeconds))) {
            recordFailed(client, text);
            return false;
        }
        if (kind == RefusalKind::RateLimit)
            fe_.AddStatusLine(
                Shown(QT_TRANSLATE_NOOP("mail",
                                        "The server limits the sending rate; from now on at "
                                        "most %L1 messages a minute"))
                    .arg(pace_.lower()));
        // 421: the server is closing the connection; the next try connects afresh.
        if (e.replyCode() == 421 && mail_.Connected()) mail_.Disconnect();
        const int seconds = kRetryWaitsSeconds[retries];
        fe_.AddStatusLine(
            Shown(QT_TRANSLATE_NOOP("mail", "Waiting %L1 s before trying %2 again: %3"))
                .arg(seconds)
                .arg(client.email, words));
        return waitUntil(clock_.nowMs() + qint64(seconds) * 1000);
    }

    // False when the operator stopped the run meanwhile.
    bool waitUntil(qint64 untilMs) {
        // The stop flag is tested even when there is nothing to wait for, so a run without a pace
        // still notices a stop before each try.
        if (untilMs > clock_.nowMs())
            clock_.waitUntil(untilMs, [this] { return control_.stopRequested.load(); });
        if (!control_.stopRequested) return true;
        report().end = End::Stopped;
        return false;
    }

    void recordSent(const RunClient& client) {
        report().sent.append(client);
        currentDone_ = true;
        const QString reply = mail_.LastReply();
        const QString messageId = mail_.LastMessageId();
        observe([&](SendRunObserver& o) { o.sent(client, reply, messageId); });
        fe_.AddStatusLine(fillIn(
            Shown(QT_TRANSLATE_NOOP("mail", "Email successfully sent: %1 (%L2 of %L3)")),
            {client.email, QString::number(q_.recordNumber()), QString::number(q_.recordCount())},
            QLocale()));
        showProgress();
    }

    void recordFailure(const RunClient& client, SendFailureKind kind, const QString& reason) {
        switch (kind) {
        case SendFailureKind::Refused: recordFailed(client, reason); return;
        case SendFailureKind::NotSent: recordNotSent(client, reason); return;
        case SendFailureKind::MaybeDelivered: recordUnknown(client, reason); return;
        }
    }

    // The client is named with its reason in the status box and, for the summary of a
    // run that tries every client, in the failure lists, each kind of end with its prefix;
    // `shown` is the reason in the reader's language, `reason` goes to the log as it is.
    void listFailure(const RunClient& client, const char* prefix, const QString& shown) {
        result_.failedAddresses.append(client.email);
        result_.failedReasons.append(prefix == kFailedLinePrefix ? shown : Shown(prefix) + shown);
        fe_.AddStatusLine(Shown(prefix) + client.email + QStringLiteral(": ") + shown);
        currentDone_ = true;
    }

    void recordFailed(const RunClient& client, const QString& reason) {
        const QString shown = ShownKept(reason);
        report().failed.append({client, shown});
        listFailure(client, kFailedLinePrefix, shown);
        observe([&](SendRunObserver& o) { o.failed(client, reason); });
        showProgress();
    }

    void recordUnknown(const RunClient& client, const QString& reason) {
        report().unknown.append(client);
        listFailure(client, kUnknownLinePrefix, ShownKept(reason));
        observe([&](SendRunObserver& o) { o.unknown(client); });
        showProgress();
    }

    void recordNotSent(const RunClient& client, const QString& reason) {
        report().notTried.append(client);
        listFailure(client, kNotSentLinePrefix, ShownKept(reason));
        observe([&](SendRunObserver& o) { o.notSent(client, reason); });
        showProgress();
    }

    void showProgress() {
        SendRunProgress p;
        p.sent = int(report().sent.size());
        p.failed = int(report().failed.size());
        p.done = p.sent + p.failed + int(report().unknown.size()) + int(report().notTried.size());
        p.total = total_;
        p.elapsedMs = clock_.nowMs() - startedMs_;
        if (p.done > 0) p.estimatedLeftMs = p.elapsedMs * (p.total - p.done) / p.done;
        window([&](SendRunWindow& w) { w.Progress(p); });
    }

    // The clients from the record at hand to the end, unless the one at hand has its end.
    void collectNotTried() {
        if (!reachedClients_ || !q_.isOpen()) return;
        try {
            // Moves on only if the current client has its outcome. After a stop seen at the top of
            // the loop, or a quota refusal, the current client is itself untried and must be
            // included.
            if (currentDone_) q_.next();
            for (; !q_.eof(); q_.next()) {
                const RunClient client = clientAtRecord();
                report().notTried.append(client);
                observe([&](SendRunObserver& o) { o.notTried(client); });
            }
        } catch (const std::exception&) {
            // The query itself failed: the clients it can no longer read stay unlisted.
        }
    }

    // Must run before the query is closed, because the untried clients are read from it.
    void showReportOfEarlyEnd() {
        collectNotTried();
        if (reachedClients_) fe_.ShowRunReport(report());
    }

    // The operator's stop, a server's sending quota, or a refused sign-in.
    void endOnRequest() {
        settle();
        window([](SendRunWindow& w) { w.SetBusy(false); });
        fe_.Warning(endMessage());
        showReportOfEarlyEnd();
        result_.outcome =
            report().end == End::LoginRefused || report().end == End::SignInUnavailable
                ? SendRunResult::Outcome::EndedEarly
                : SendRunResult::Outcome::Stopped;
        dropFailures();
    }

    QString endMessage() const {
        switch (result_.report.end) {
        case End::QuotaReached: return Shown(kQuotaMessage) + endWords_;
        case End::LoginRefused: return Shown(kLoginRefusedMessage) + endWords_;
        case End::SignInUnavailable: return Shown(kSignInUnavailableMessage) + endWords_;
        default: return Shown(kStoppedMessage);
        }
    }

    void summarise() {
        settle();
        if (result_.failedAddresses.isEmpty())
            fe_.Information(Shown(kEmailSuccessfulMessage));
        else
            fe_.ReportFailures(result_.failedAddresses, result_.failedReasons);
    }

    void endAfterReconnectFailure() {
        settle();
        fe_.Warning(Shown(kReconnectFailedMessage));
        report().end = End::ReconnectFailed;
        showReportOfEarlyEnd();
        window([](SendRunWindow& w) { w.SetBusy(false); });
        CloseQuery(q_);
        window([](SendRunWindow& w) {
            w.SetSendCommand(Shown(QT_TRANSLATE_NOOP("mail", "Send")), true);
        });
        disconnectWhenReachable();
        dropFailures();
    }

    void closingSteps() {
        disconnectWhenReachable();
        window([](SendRunWindow& w) {
            w.SetBusy(false);
            w.SetSendCommand(Shown(QT_TRANSLATE_NOOP("mail", "Send")), true);
        });
    }

    // When the check fails its warning has been shown and the connection stays open.
    void disconnectWhenReachable() {
        if (fe_.CheckInternetConnection() && mail_.Connected()) mail_.Disconnect();
    }

    // A run that ended early shows no summary; its failures are in the report only.
    void dropFailures() {
        result_.failedAddresses.clear();
        result_.failedReasons.clear();
    }

    template <typename Event>
    void observe(Event&& event) {
        if (c_.observer) event(*c_.observer);
    }

    template <typename Show>
    void window(Show&& show) {
        if (c_.window) show(*c_.window);
    }

    // Before any box that ends the run: a log failure here is the run's to report, and
    // the box shows what the log holds.
    void settle() {
        try {
            observe([](SendRunObserver& o) { o.settle(); });
        } catch (const RecordFailure& e) {
            fe_.Warning(messageOf(e));
        }
    }

    SendRunReport& report() { return result_.report; }

    SendRunContext& c_;
    SendRunFrontEnd& fe_;
    MailTransport& mail_;
    db::Query& q_;
    SendRunControl ownControl_;
    SteadyRunClock ownClock_;
    SendRunControl& control_;
    RunClock& clock_;
    Pace pace_;
    RunFilling filling_;  // rendered and read once per run
    SendRunResult result_;
    qint64 startedMs_ = 0;
    int total_ = 0;
    bool reachedClients_ = false;
    bool currentDone_ = false;  // the client at hand has been sent, failed or left unknown
    QString endWords_;          // the server's words on a quota, or why the sign-in was refused
};

bool holdsAny(const QString& text, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](const char* w) { return text.contains(QLatin1String(w)); });
}

}  // namespace

// The order of the tests decides. Quota comes first, so a 5xx reply that names a daily limit stops
// the run instead of failing one client. "552 5.2.2 over quota" is exempt and ends as Permanent,
// "452 4.2.2 over quota" as Temporary, and "450 rate limit exceeded" as RateLimit. Codes outside
// 400 to 499 that are no quota count as Permanent.
RefusalKind ClassifyRefusal(int code, const QString& text) {
    const QString lower = text.toLower();
    // X.2.2 is a full mailbox at the recipient's end ("over quota"): that client's own matter.
    static const QRegularExpression mailboxFull(QStringLiteral("\\b[245]\\.2\\.2\\b"));
    const bool sendingQuota = holdsAny(lower, {"quota", "sending limit", "daily limit"}) &&
                              !mailboxFull.match(lower).hasMatch();
    if (code >= 400 && code < 600 && sendingQuota) return RefusalKind::Quota;
    if (code < 400 || code >= 500) return RefusalKind::Permanent;
    const bool rate =
        (lower.contains(QLatin1String("rate")) && holdsAny(lower, {"limit", "exceed"})) ||
        holdsAny(lower, {"too many messages", "thread limit", "throttl"}) || code == 432;
    return rate ? RefusalKind::RateLimit : RefusalKind::Temporary;
}

qint64 SteadyRunClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Sleeps in slices of at most 20 ms so that a stop is noticed soon and `idle_` keeps being called.
// The time left is worked out from the clock after each slice, so slow idle work or a long sleep
// does not add up.
void SteadyRunClock::waitUntil(qint64 untilMs, const std::function<bool()>& stopRequested) {
    for (qint64 left = untilMs - nowMs(); left > 0 && !stopRequested(); left = untilMs - nowMs()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(left, 20)));
        if (idle_) idle_();
    }
}

SendRunResult RunSend(SendRunContext& context) { return Run(context)(); }

}  // namespace mail
