#include "platform/net/SmtpTransport.h"

#include "platform/net/HostText.h"
#include "platform/net/NetTexts.h"
#include "platform/net/SmtpError.h"
#include "platform/net/TlsContext.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <mutex>

namespace net {
namespace {

constexpr std::size_t kReceiveChunk = 64 * 1024;
// One TLS record's worth per SSL_write, so that a slow link shows its progress record by
// record instead of once per whole buffer.
constexpr std::size_t kTlsWriteSize = 16 * 1024;
// What unreadInput() shows of bytes nobody asked for.
constexpr std::size_t kUnreadShown = 200;

// The system's words for an error number, after the number, as the operator sees them.
std::string socketErrorText(int error) {
    return keptWords(kSocketError,
                     {QString::number(error), QString::fromLocal8Bit(std::strerror(error))});
}

// Keeps the first bytes the server sent during the handshake, to tell a server that answered
// in plain text from one that failed the handshake.
long keepFirstBytes(BIO* bio, int operation, const char* data, std::size_t, int, long, int result,
                    std::size_t* processed) {
    // OpenSSL calls this before and after each BIO operation; only a finished read that delivered
    // bytes matters. The result is handed back unchanged because OpenSSL takes the return value as
    // the outcome of the read.
    if (operation != (BIO_CB_READ | BIO_CB_RETURN) || result <= 0 || !processed) return result;
    auto* kept = reinterpret_cast<std::string*>(BIO_get_callback_arg(bio));
    // Handshake bytes may arrive in pieces: with 1 byte kept, 3 more are wanted, and with 4 kept,
    // none.
    const std::size_t wanted = 4 - std::min<std::size_t>(4, kept->size());
    kept->append(data, std::min(wanted, *processed));
    return result;
}

void watchFirstBytes(BIO* bio, std::string& kept) {
    // The BIO holds only a pointer to the string, so the string must outlive the BIO or the
    // callback.
    BIO_set_callback_arg(bio, reinterpret_cast<char*>(&kept));
    BIO_set_callback_ex(bio, keepFirstBytes);
}

// "220 " or "554-": three digits and a blank or a hyphen, as every SMTP reply begins.
bool looksLikeSmtpReply(const std::string& bytes) {
    return bytes.size() == 4 && std::isdigit(static_cast<unsigned char>(bytes[0])) &&
           std::isdigit(static_cast<unsigned char>(bytes[1])) &&
           std::isdigit(static_cast<unsigned char>(bytes[2])) &&
           (bytes[3] == ' ' || bytes[3] == '-');
}

}  // namespace

SmtpTransport::~SmtpTransport() { close(); }

void SmtpTransport::fail(int kind, const std::string& message, int systemError) {
    broken_ = true;
    throw SmtpError::fromSystem(static_cast<SmtpError::Kind>(kind), systemError, message);
}

int SmtpTransport::unacknowledgedBytes() const {
    int queued = 0;
    return ::ioctl(fd_, SIOCOUTQ, &queued) == 0 ? queued : -1;
}

int SmtpTransport::open(const sockaddr_storage& address, socklen_t length, int timeoutMs) {
    // Releases any earlier connection, so one object can try several addresses in turn.
    close();
    {
        std::lock_guard<std::mutex> lock(fdMutex_);
        fd_ = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    }
    if (fd_ < 0) return errno;
    const int on = 1;
    // Sends small commands at once instead of letting the kernel hold them back to fill a packet.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    int error = 0;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        error = errno;
        // The usual answer of a non-blocking connect: the attempt goes on, and poll() reports when
        // it is over.
        if (error == EINPROGRESS) {
            pollfd p{fd_, POLLOUT, 0};
            int ready;
            do {
                ready = ::poll(&p, 1, timeoutMs);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                error = ETIMEDOUT;
            } else {
                // Being ready only means that the attempt has ended. SO_ERROR tells how, and
                // replaces EINPROGRESS with 0 on success or the real error, such as ECONNREFUSED.
                socklen_t size = sizeof error;
                getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size);
            }
        }
    }
    if (error != 0) close();
    return error;
}

void SmtpTransport::startTls(const std::string& host, int timeoutMs) {
    // OpenSSL writes to the socket without MSG_NOSIGNAL: a server that drops the connection
    // while we write would end the process with SIGPIPE. Ignored once for the process; the
    // failed write is then reported as EPIPE like any other.
    static std::once_flag ignoreSigpipe;
    std::call_once(ignoreSigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
    ctx_ = newVerifyingClientContext();
    ssl_ = ctx_ ? SSL_new(ctx_) : nullptr;
    if (!ssl_) {
        close();
        throw SmtpError(SmtpError::Kind::Tls, keptWords(kTlsUnavailable));
    }
    SSL_set_fd(ssl_, fd_);
    inbox_.clear();
    inboxStart_ = 0;
    metPlainText_ = false;
    handshakeBytes_.clear();
    watchFirstBytes(SSL_get_rbio(ssl_), handshakeBytes_);
    expectPeerName(ssl_, host);
    const long long deadline = steadyNowMs() + timeoutMs;
    ERR_clear_error();
    for (;;) {
        const int result = SSL_connect(ssl_);
        if (result == 1) {
            BIO_set_callback_ex(SSL_get_rbio(ssl_), nullptr);
            return;
        }
        const int error = SSL_get_error(ssl_, result);
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            const long long left = deadline - steadyNowMs();
            pollfd p{fd_, static_cast<short>(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT), 0};
            if (left > 0 && ::poll(&p, 1, static_cast<int>(left)) > 0) continue;
            if (left > 0 && errno == EINTR) continue;
            close();
            throw SmtpError(SmtpError::Kind::Tls,
                            keptWords(kTlsTimedOut, {QString::fromStdString(host)}));
        }
        const std::string reason = tlsFailureReason(ssl_);
        metPlainText_ = looksLikeSmtpReply(handshakeBytes_);
        close();
        throw SmtpError(
            SmtpError::Kind::Tls,
            keptWords(kTlsFailed, {QString::fromStdString(host), QString::fromStdString(reason)}));
    }
}

// Bytes moving count as progress even when this wait sees none: while a reply is awaited, the
// data written before it may still be leaving over a slow link, and a full send buffer makes
// room for the next write only in large steps. As long as the server keeps acknowledging what
// was written, the wait goes on, the limit counted afresh.
void SmtpTransport::waitFor(short events, long long& deadlineMs, int limitMs,
                            const char* timeoutMessage) {
    int unacknowledged = unacknowledgedBytes();
    for (;;) {
        const long long left = deadlineMs - steadyNowMs();
        if (left <= 0) {
            const int nowUnacknowledged = unacknowledged > 0 ? unacknowledgedBytes() : -1;
            if (nowUnacknowledged < 0 || nowUnacknowledged >= unacknowledged)
                fail(static_cast<int>(SmtpError::Kind::TimedOut), keptWords(timeoutMessage));
            unacknowledged = nowUnacknowledged;
            deadlineMs = steadyNowMs() + limitMs;
            continue;
        }
        pollfd p{fd_, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready > 0) return;
        if (ready < 0 && errno != EINTR) {
            const int error = errno;
            fail(static_cast<int>(SmtpError::Kind::Network), socketErrorText(error), error);
        }
    }
}

std::size_t SmtpTransport::receiveSome(long long& deadlineMs, int limitMs) {
    if (inboxStart_ > 0) {
        inbox_.erase(0, inboxStart_);
        inboxStart_ = 0;
    }
    // Received into a buffer of its own and appended: growing the inbox by a whole chunk for
    // each read would clear 64 KiB every time for a reply of a few bytes.
    char chunk[kReceiveChunk];
    for (;;) {
        if (ssl_) {
            const int got = SSL_read(ssl_, chunk, static_cast<int>(kReceiveChunk));
            if (got > 0) {
                inbox_.append(chunk, static_cast<std::size_t>(got));
                return static_cast<std::size_t>(got);
            }
            const int error = SSL_get_error(ssl_, got);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadlineMs, limitMs,
                        kReadTimedOut);
                continue;
            }
        } else {
            const ssize_t got = ::recv(fd_, chunk, kReceiveChunk, 0);
            if (got > 0) {
                inbox_.append(chunk, static_cast<std::size_t>(got));
                return static_cast<std::size_t>(got);
            }
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
                waitFor(POLLIN, deadlineMs, limitMs, kReadTimedOut);
                continue;
            }
            if (got < 0 && errno != ECONNRESET) {
                const int error = errno;
                fail(static_cast<int>(SmtpError::Kind::Network), socketErrorText(error), error);
            }
        }
        fail(static_cast<int>(SmtpError::Kind::ConnectionClosed), keptWords(kServerClosed));
    }
}

std::string SmtpTransport::readLine(int timeoutMs, std::size_t maxLength) {
    if (fd_ < 0) throw SmtpError(SmtpError::Kind::ConnectionClosed, keptWords(kNotConnected));
    long long deadline = steadyNowMs() + timeoutMs;
    std::size_t scanned = 0;  // bytes after inboxStart_ known to hold no line end
    for (;;) {
        const std::size_t lf = inbox_.find('\n', inboxStart_ + scanned);
        const std::size_t end = lf == std::string::npos ? inbox_.size() : lf;
        std::size_t length = end - inboxStart_;
        if (lf != std::string::npos && length > 0 && inbox_[lf - 1] == '\r') --length;
        if (length > maxLength) {
            fail(static_cast<int>(SmtpError::Kind::Network),
                 keptWords(kLineTooLong, {QString::number(maxLength)}));
        }
        if (lf != std::string::npos) {
            std::string line = inbox_.substr(inboxStart_, length);
            inboxStart_ = lf + 1;
            return line;
        }
        scanned = inbox_.size() - inboxStart_;
        receiveSome(deadline, timeoutMs);
    }
}

std::string SmtpTransport::unreadInput() {
    if (inboxStart_ < inbox_.size()) return inbox_.substr(inboxStart_, kUnreadShown);
    if (fd_ < 0) return {};
    if (ssl_) {
        pollfd p{fd_, POLLIN, 0};
        if (SSL_pending(ssl_) <= 0 && (::poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN))) return {};
        char chunk[kReceiveChunk];
        const int got = SSL_read(ssl_, chunk, static_cast<int>(kReceiveChunk));
        if (got <= 0) return {};
        inbox_.assign(chunk, static_cast<std::size_t>(got));
        inboxStart_ = 0;
        return inbox_.substr(0, kUnreadShown);
    }
    char peeked[kUnreadShown];
    const ssize_t got = ::recv(fd_, peeked, sizeof peeked, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 ? std::string(peeked, static_cast<std::size_t>(got)) : std::string();
}

void SmtpTransport::write(std::string_view data, int idleTimeoutMs) {
    if (fd_ < 0) throw SmtpError(SmtpError::Kind::ConnectionClosed, keptWords(kNotConnected));
    long long deadline = steadyNowMs() + idleTimeoutMs;
    const auto moved = [&](std::size_t bytes) {
        data.remove_prefix(bytes);
        deadline = steadyNowMs() + idleTimeoutMs;
    };
    while (!data.empty()) {
        if (ssl_) {
            // A retry after WANT_WRITE passes the same bytes again, as OpenSSL requires.
            const int put = SSL_write(ssl_, data.data(),
                                      static_cast<int>(std::min(data.size(), kTlsWriteSize)));
            if (put > 0) {
                moved(static_cast<std::size_t>(put));
                continue;
            }
            const int error = SSL_get_error(ssl_, put);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                waitFor(error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline, idleTimeoutMs,
                        kWriteTimedOut);
                continue;
            }
            fail(static_cast<int>(SmtpError::Kind::ConnectionClosed), keptWords(kServerClosed));
        }
        const ssize_t put = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        const int error = put < 0 ? errno : 0;
        if (put > 0) {
            moved(static_cast<std::size_t>(put));
        } else if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) {
            waitFor(POLLOUT, deadline, idleTimeoutMs, kWriteTimedOut);
        } else if (error == EPIPE || error == ECONNRESET) {
            fail(static_cast<int>(SmtpError::Kind::ConnectionClosed), keptWords(kServerClosed),
                 error);
        } else {
            fail(static_cast<int>(SmtpError::Kind::Network), socketErrorText(error), error);
        }
    }
}

void SmtpTransport::writeWithoutWaiting(std::string_view data) {
    if (fd_ < 0) return;
    if (ssl_) {
        // The result is dropped: whatever is not taken at once is not sent later, and a failure
        // neither throws nor marks the connection broken.
        SSL_write(ssl_, data.data(), static_cast<int>(data.size()));
    } else {
        [[maybe_unused]] const ssize_t put =
            ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    }
}

void SmtpTransport::interrupt() {
    std::lock_guard<std::mutex> lock(fdMutex_);
    // Shuts down without closing, so the descriptor number stays valid for the thread that is
    // waiting on it. That thread wakes, sees the connection end, and its owner closes it.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

// May be called repeatedly, as open() and the destructor do. SSL_free() does not close a
// descriptor given through SSL_set_fd(), so the socket is closed separately.
void SmtpTransport::close() {
    if (ssl_) {
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (ctx_) {
        SSL_CTX_free(ctx_);
        ctx_ = nullptr;
    }
    if (fd_ >= 0) {
        // Closing and resetting fd_ under one lock keeps interrupt() from shutting down a number
        // the system has already given to another file.
        std::lock_guard<std::mutex> lock(fdMutex_);
        ::close(fd_);
        fd_ = -1;
    }
    broken_ = false;
    inbox_.clear();
    inboxStart_ = 0;
}

}  // namespace net
