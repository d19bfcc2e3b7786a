#pragma once

#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <mutex>
#include <string>
#include <string_view>

namespace net {

// One TCP connection, plain or carried by TLS, with time limits on every wait. The socket is
// non-blocking; each call waits with poll() until it is done or its time limit has passed.
// The limits count time without progress: a write fails only when no byte has moved for the
// limit, and a read waits on while what we wrote is still leaving over a slow link (the
// server cannot answer what it has not yet received). Failures throw SmtpError. A connection whose
// reading or writing failed (closed by the server, timed out, an over-long line) is marked broken:
// its byte stream can no longer be trusted, and the owner releases it.
class SmtpTransport {
public:
    SmtpTransport() = default;
    ~SmtpTransport();
    SmtpTransport(const SmtpTransport&) = delete;
    SmtpTransport& operator=(const SmtpTransport&) = delete;

    // Connects to one address; 0 when connected, else the error number (ETIMEDOUT when the
    // attempt ran out of time) and nothing stays open.
    int open(const sockaddr_storage& address, socklen_t length, int timeoutMs);
    // TLS handshake over the open connection, verifying the certificate for `host`. Whatever
    // was received before the handshake and not yet read is thrown away: it came in the
    // clear, so nobody can tell who sent it.
    void startTls(const std::string& host, int timeoutMs);
    // True when the last failed handshake met a plain-text SMTP reply instead of TLS: the
    // server does not speak TLS on this port.
    bool handshakeMetPlainText() const { return metPlainText_; }

    // The next line without its CR LF. Fails when the line is longer than `maxLength`.
    std::string readLine(int timeoutMs, std::size_t maxLength);
    // Fails when no byte could be written for `idleTimeoutMs`.
    void write(std::string_view data, int idleTimeoutMs);
    // The first bytes the server has sent and nobody has read yet, without waiting; empty when
    // nothing is waiting. Before a command goes out, anything here answers no command of ours.
    std::string unreadInput();
    // Writes what it can without waiting (used for QUIT before closing).
    void writeWithoutWaiting(std::string_view data);

    void close();
    // Thread-safe: shuts the socket down so that a wait in another thread ends at once.
    void interrupt();
    bool isOpen() const { return fd_ >= 0; }
    bool broken() const { return broken_; }
    // The byte stream is out of step (a malformed reply): the connection must be released.
    void markBroken() { broken_ = true; }
    bool encrypted() const { return ssl_ != nullptr; }

private:
    [[noreturn]] void fail(int kind, const std::string& message, int systemError = 0);
    void waitFor(short events, long long& deadlineMs, int limitMs, const char* timeoutMessage);
    std::size_t receiveSome(long long& deadlineMs, int limitMs);
    // Bytes we wrote that the server has not yet acknowledged; -1 when unknown.
    int unacknowledgedBytes() const;

    int fd_ = -1;
    std::mutex fdMutex_;  // guards fd_ against interrupt() from another thread
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool broken_ = false;
    bool metPlainText_ = false;
    std::string handshakeBytes_;  // the first bytes received during the handshake
    std::string inbox_;           // bytes received and not yet handed out
    std::size_t inboxStart_ = 0;
};

}  // namespace net
