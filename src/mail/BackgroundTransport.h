#pragma once

#include "mail/MailTransport.h"

#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace mail {

// Runs the operations that wait on the server (Connect, Send, Disconnect) of another
// transport on a thread of its own, while the calling thread stays free: it hands on the
// status events in order, calls `idle` at least every 50 ms (a window repaints and answers
// the desktop there), and watches `stopRequested`. When a stop has been asked for and the
// operation is still waiting on the server after a grace of 1.5 s, it is interrupted and
// TransportAbandoned is thrown. Everything else runs on the calling thread, as the wrapped
// transport is never used by both threads at once.
class BackgroundTransport : public MailTransport {
public:
    BackgroundTransport(MailTransport& inner, std::function<bool()> stopRequested,
                        std::function<void()> idle);
    ~BackgroundTransport() override;
    BackgroundTransport(const BackgroundTransport&) = delete;
    BackgroundTransport& operator=(const BackgroundTransport&) = delete;

    static constexpr int kStopGraceMs = 1500;
    static constexpr int kIdleEveryMs = 50;
    static constexpr int kSpinMicroseconds = 500;

    void SetUpSmtpSession(const QString& host, const QString& authenticationType, bool secure,
                          const QString& port, const QString& username,
                          const QString& password) override;
    void Connect() override;
    bool Connected() override;
    void Disconnect() override;
    void ClearMessage() override;
    void SetContentType(const QString& contentType) override;
    void SetSubject(const QString& subject) override;
    void SetSender(const QString& address, const QString& name) override;
    void SetReplyTo(const QString& address, const QString& name) override;
    void RemoveParts() override;
    void AddAttachment(const QString& path) override;
    void AddTextPart(const QString& contentType, const QString& body) override;
    void AddFormattedPart(const QString& plainText, const QString& html,
                          const std::vector<net::InlinePicture>& pictures) override;
    void SetRecipients(const QString& addresses) override;
    void SetMessageId(const QString& id) override;
    void Send() override;
    QString LastReply() const override;
    QString LastMessageId() const override;
    void Interrupt() override;

private:
    void runOnWorker(std::function<void()> operation);
    void workerLoop();
    void handOnStatus();
    void idleWhenDue();

    MailTransport& inner_;
    std::function<bool()> stopRequested_;
    std::function<void()> idle_;
    std::function<void(const QString&)> innerStatusBefore_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> pending_;  // the operation handed to the worker
    bool done_ = false;
    std::atomic<bool> finished_{false};  // done_, readable without the lock
    bool quit_ = false;
    std::exception_ptr error_;
    QStringList statusTexts_;  // raised on the worker, not yet handed on
    qint64 lastIdleMs_ = 0;
    std::thread worker_;
};

}  // namespace mail
