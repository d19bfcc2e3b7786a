#include "mail/BackgroundTransport.h"

#include <chrono>

namespace mail {

namespace {

// A steady clock is not moved by changes to the system time, so differences between two readings
// hold; a single reading means nothing.
qint64 steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// After an interrupted Send: false only when the transport said the message was refused or
// cut off before its end was written.
bool mayHaveArrived(const std::exception_ptr& error) {
    if (!error) return true;
    try {
        std::rethrow_exception(error);
    } catch (const SendFailure& e) {
        return e.kind == SendFailureKind::MaybeDelivered;
    } catch (...) {
        return true;
    }
}

}  // namespace

BackgroundTransport::BackgroundTransport(MailTransport& inner, std::function<bool()> stopRequested,
                                         std::function<void()> idle)
    : inner_(inner),
      stopRequested_(std::move(stopRequested)),
      idle_(std::move(idle)),
      innerStatusBefore_(inner.onStatus) {
    // Status events are queued wherever they are raised and handed on from the calling
    // thread, in the order raised.
    inner_.onStatus = [this](const QString& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        statusTexts_.append(text);
    };
    // Started last, once the callbacks and the status hook are in place.
    worker_ = std::thread([this] { workerLoop(); });
}

BackgroundTransport::~BackgroundTransport() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    // Waits for a running operation to end. The old status handler goes back only afterwards, as
    // the worker may raise texts until then.
    worker_.join();
    inner_.onStatus = innerStatusBefore_;
}

void BackgroundTransport::workerLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The condition is also tested before sleeping, so an operation posted while the worker
        // was not yet waiting is not missed.
        wake_.wait(lock, [this] { return quit_ || pending_; });
        if (quit_) return;
        std::function<void()> operation = std::move(pending_);
        pending_ = nullptr;
        // The status hook locks the same mutex, so an operation raising a text with the lock held
        // would block itself.
        lock.unlock();
        std::exception_ptr error;
        try {
            operation();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        error_ = error;
        done_ = true;
        // Repeats done_ as an atomic, so the spin loop can poll it without the mutex.
        finished_.store(true, std::memory_order_release);
        lock.unlock();
        wake_.notify_all();
        lock.lock();
    }
}

void BackgroundTransport::runOnWorker(std::function<void()> operation) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_ = false;
    finished_.store(false, std::memory_order_relaxed);
    error_ = nullptr;
    pending_ = std::move(operation);
    lock.unlock();
    wake_.notify_all();
    // A quick answer (a server on the local network) is awaited without sleeping: going to
    // sleep and being woken would cost more than the answer itself.
    const auto spinUntil =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kSpinMicroseconds);
    while (!finished_.load(std::memory_order_acquire) &&
           std::chrono::steady_clock::now() < spinUntil)
        std::this_thread::yield();
    lock.lock();
    qint64 stopSeenMs = -1;
    bool interrupted = false;
    while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
        lock.unlock();
        handOnStatus();
        if (idle_) idle_();
        lastIdleMs_ = steadyMs();
        if (stopSeenMs < 0 && stopRequested_ && stopRequested_()) stopSeenMs = steadyMs();
        if (stopSeenMs >= 0 && !interrupted && steadyMs() - stopSeenMs >= kStopGraceMs) {
            inner_.Interrupt();
            interrupted = true;
        }
        lock.lock();
    }
    const std::exception_ptr error = error_;
    lock.unlock();
    handOnStatus();
    idleWhenDue();
    if (interrupted) throw TransportAbandoned(mayHaveArrived(error));
    if (error) std::rethrow_exception(error);
}

void BackgroundTransport::handOnStatus() {
    QStringList texts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock and delivered without it, so the worker can queue more texts
        // meanwhile.
        texts.swap(statusTexts_);
    }
    if (onStatus) {
        for (const QString& text : texts) onStatus(text);
    }
}

// Gives idle time after quick operations that never enter the wait loop, at most once per
// kIdleEveryMs.
void BackgroundTransport::idleWhenDue() {
    if (!idle_) return;
    const qint64 now = steadyMs();
    if (now - lastIdleMs_ < kIdleEveryMs) return;
    lastIdleMs_ = now;
    idle_();
}

void BackgroundTransport::SetUpSmtpSession(const QString& host, const QString& authenticationType,
                                           bool secure, const QString& port,
                                           const QString& username, const QString& password) {
    inner_.SetUpSmtpSession(host, authenticationType, secure, port, username, password);
}

void BackgroundTransport::Connect() {
    runOnWorker([this] { inner_.Connect(); });
}

// Runs on the calling thread, but texts raised here are queued all the same, so they are handed on
// at once.
bool BackgroundTransport::Connected() {
    const bool open = inner_.Connected();
    handOnStatus();
    return open;
}

void BackgroundTransport::Disconnect() {
    runOnWorker([this] { inner_.Disconnect(); });
}
void BackgroundTransport::ClearMessage() { inner_.ClearMessage(); }
void BackgroundTransport::SetContentType(const QString& contentType) {
    inner_.SetContentType(contentType);
}
void BackgroundTransport::SetSubject(const QString& subject) { inner_.SetSubject(subject); }
void BackgroundTransport::SetSender(const QString& address, const QString& name) {
    inner_.SetSender(address, name);
}
void BackgroundTransport::SetReplyTo(const QString& address, const QString& name) {
    inner_.SetReplyTo(address, name);
}
void BackgroundTransport::RemoveParts() { inner_.RemoveParts(); }
void BackgroundTransport::AddAttachment(const QString& path) { inner_.AddAttachment(path); }
void BackgroundTransport::AddTextPart(const QString& contentType, const QString& body) {
    inner_.AddTextPart(contentType, body);
}
void BackgroundTransport::AddFormattedPart(const QString& plainText, const QString& html,
                                           const std::vector<net::InlinePicture>& pictures) {
    inner_.AddFormattedPart(plainText, html, pictures);
}
void BackgroundTransport::SetRecipients(const QString& addresses) {
    inner_.SetRecipients(addresses);
}
void BackgroundTransport::SetMessageId(const QString& id) { inner_.SetMessageId(id); }
void BackgroundTransport::Send() {
    runOnWorker([this] { inner_.Send(); });
}
QString BackgroundTransport::LastReply() const { return inner_.LastReply(); }
QString BackgroundTransport::LastMessageId() const { return inner_.LastMessageId(); }
void BackgroundTransport::Interrupt() { inner_.Interrupt(); }

}  // namespace mail
