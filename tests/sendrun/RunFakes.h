#pragma once

// Small stand-ins for the send run's seams: a transport that answers from a script, a
// clock on which waiting takes no time, a front end and an observer that record.

#include "mail/MailTransport.h"
#include "mail/SendRun.h"
#include "mail/SendRunFrontEnd.h"
#include "platform/net/SmtpError.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

// The transport: Send answers from a per-recipient queue of replies ("250" when empty).
// These replies leave the transport disconnected: "drop" fails as a closed connection that
// does not say how far the message got, "cut" as one lost before the end of the message
// was written, "lost" as one lost after it. "auth NNN text" is the server refusing the
// sign-in; "sign in" the stored grant no longer working.
class ScriptedTransport : public mail::MailTransport {
public:
    QMap<QString, QStringList> replies;  // recipient -> replies, in order
    std::function<qint64()> now;         // stamps each Send
    struct Attempt {
        QString recipient;
        qint64 atMs = 0;
    };
    QList<Attempt> attempts;
    int connects = 0;
    int disconnects = 0;
    bool open = false;

    void SetUpSmtpSession(const QString&, const QString&, bool, const QString&, const QString&,
                          const QString&) override {}
    void Connect() override {
        ++connects;
        open = true;
    }
    bool Connected() override { return open; }
    void Disconnect() override {
        ++disconnects;
        open = false;
    }
    void ClearMessage() override {}
    void SetContentType(const QString&) override {}
    void SetSubject(const QString&) override {}
    void SetSender(const QString&, const QString&) override {}
    void SetReplyTo(const QString&, const QString&) override {}
    void RemoveParts() override {}
    void AddAttachment(const QString&) override {}
    void AddTextPart(const QString&, const QString&) override {}
    void AddFormattedPart(const QString&, const QString&,
                          const std::vector<net::InlinePicture>&) override {}
    void SetRecipients(const QString& addresses) override { recipient_ = addresses; }
    void SetMessageId(const QString&) override {}
    void Send() override;
    QString LastReply() const override { return QStringLiteral("250 Queued as ") + recipient_; }
    QString LastMessageId() const override { return recipient_ + QStringLiteral("@id"); }
    void Interrupt() override {}

private:
    QString recipient_;
};

// Waiting moves the clock on at once; every wait is recorded.
class InstantClock : public mail::RunClock {
public:
    qint64 now = 1000000;
    QList<qint64> waitsMs;
    qint64 nowMs() override { return now; }
    void waitUntil(qint64 untilMs, const std::function<bool()>& stopRequested) override {
        waitsMs.append(untilMs - now);
        if (!stopRequested()) now = untilMs;
    }
};

class RecordingFrontEnd : public mail::SendRunFrontEnd, public mail::SendRunWindow {
public:
    QStringList statusLines;  // oldest first
    QStringList boxes;
    QList<mail::SendRunProgress> progress;
    QList<mail::SendRunReport> reports;

    bool CheckInternetConnection() override { return true; }
    void Information(const QString& text) override { boxes.append(text); }
    void Warning(const QString& text) override { boxes.append(text); }
    void ReportFailures(const QStringList& addresses, const QStringList&) override {
        boxes.append("Failures: " + addresses.join(','));
    }
    void ShowDetails() override {}
    void SetSendCommand(const QString&, bool) override {}
    void SetBusy(bool) override {}
    void AddStatusLine(const QString& line) override { statusLines.append(line); }
    void Progress(const mail::SendRunProgress& p) override { progress.append(p); }
    void ShowRunReport(const mail::SendRunReport& report) override { reports.append(report); }
};

// Each event as "kind email[ detail]".
class RecordingObserver : public mail::SendRunObserver {
public:
    QStringList events;
    std::function<void()> afterSent;

    void aboutToSend(const mail::RunClient& c, const QString&) override {
        events.append("about " + c.email);
    }
    void sent(const mail::RunClient& c, const QString& reply, const QString& messageId) override {
        events.append("sent " + c.email + " " + reply + " " + messageId);
        if (afterSent) afterSent();
    }
    void failed(const mail::RunClient& c, const QString& reason) override {
        events.append("failed " + c.email + " " + reason);
    }
    void unknown(const mail::RunClient& c) override { events.append("unknown " + c.email); }
    void notTried(const mail::RunClient& c) override { events.append("not-tried " + c.email); }
    void notSent(const mail::RunClient& c, const QString& reason) override {
        events.append("not-sent " + c.email + " " + reason);
    }
    void settle() override { events.append("settle"); }
};

QStringList emailsOf(const QList<mail::RunClient>& clients);
