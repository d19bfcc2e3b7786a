/*
 * Sends one ICMP echo request per ping() and waits for a message about it. Each exchange opens its
 * own socket, sends, then polls until classify() recognises an answer or the deadline passes.
 * Other messages are consumed and the wait goes on. Failures become Outcome::Error with their text
 * in lastError_.
 */
#include "platform/net/IcmpEcho.h"

#include "platform/net/HostText.h"
#include "platform/net/IcmpPacket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace net {
namespace {

// Closes the socket on every path out.
class SocketGuard {
public:
    explicit SocketGuard(int fd) : fd_(fd) {}
    ~SocketGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    SocketGuard(const SocketGuard&) = delete;
    SocketGuard& operator=(const SocketGuard&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// An unprivileged ICMP datagram socket where the system allows one (the kernel then owns the
// identifier and hands us only our own replies, without IP header), else a raw socket.
int openEchoSocket(bool& datagram, int& error) {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        datagram = true;
        const int on = 1;
        // Destination-unreachable and time-exceeded reach a datagram socket only as errors.
        setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        return fd;
    }
    // Kept in case the raw socket fails as well.
    error = errno;
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0) {
        datagram = false;
        return fd;
    }
    // A refusal for lack of privilege is the expected result for a raw socket, so the datagram
    // error is reported instead; any other raw error replaces it.
    if (errno != EACCES && errno != EPERM) error = errno;
    return -1;
}

}  // namespace

// The identifier field has 16 bits, so only the low half of the process id is used: 70000 becomes
// 4464.
IcmpEcho::IcmpEcho() : identifier_(static_cast<std::uint16_t>(::getpid() & 0xffff)) {}

IcmpEcho::~IcmpEcho() = default;

void IcmpEcho::setHost(const std::string& ipv4) { host_ = ipv4; }
const std::string& IcmpEcho::host() const { return host_; }
void IcmpEcho::setReceiveTimeoutMs(int ms) { receiveTimeoutMs_ = ms; }
int IcmpEcho::receiveTimeoutMs() const { return receiveTimeoutMs_; }

bool IcmpEcho::ping() {
    lastError_.clear();
    // Advances even when the exchange fails, so a late reply to an earlier request does not match
    // the new one. After 65535 it wraps to 0.
    ++sequence_;
    lastOutcome_ = exchange();
    return lastOutcome_ == Outcome::Reply;
}

IcmpEcho::Outcome IcmpEcho::exchange() {
    auto failed = [this](const std::string& why) {
        lastError_ = why;
        return Outcome::Error;
    };

    sockaddr_in target{};
    target.sin_family = AF_INET;
    if (inet_pton(AF_INET, host_.c_str(), &target.sin_addr) != 1) {
        return failed("'" + host_ + "' is not a numeric IPv4 address");
    }

    bool datagram = false;
    int openError = 0;
    // The guard also accepts -1 from a failed open and then closes nothing.
    SocketGuard socket(openEchoSocket(datagram, openError));
    if (socket.fd() < 0)
        return failed(std::string("no ICMP socket could be opened: ") + std::strerror(openError));
    lastUsedDatagram_ = datagram;

    const std::string request = echoRequest(identifier_, sequence_);
    if (::sendto(socket.fd(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&target), sizeof target) < 0) {
        return failed(std::string("the echo request could not be sent: ") + std::strerror(errno));
    }

    // Fixed once for the whole wait: unrelated traffic or interrupted calls use up the time and
    // cannot extend it.
    const long long deadline = steadyNowMs() + receiveTimeoutMs_;
    unsigned char buffer[1500];
    // Each round either returns or consumes one message; the deadline bounds the rounds.
    for (;;) {
        const long long left = deadline - steadyNowMs();
        if (left <= 0) return Outcome::NoReply;
        pollfd p{socket.fd(), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0)
            return failed(std::string("waiting for the reply failed: ") + std::strerror(errno));
        if (ready == 0) return Outcome::NoReply;

        // With IP_RECVERR set, ICMP errors wait in a separate queue that recv() below does not
        // read, so they are fetched and classified here.
        if (datagram && (p.revents & POLLERR)) {
            IcmpMessage error;
            if (readErrorQueue(socket.fd(), error)) {
                const Outcome outcome = classify(error, false, identifier_, sequence_);
                if (outcome != Outcome::None) return outcome;
            } else {
                int pending = 0;  // a socket error without a queue entry: clear it
                socklen_t size = sizeof pending;
                // Reading SO_ERROR also resets it; left pending, it would make poll() return at
                // once in every round.
                getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &pending, &size);
            }
            continue;
        }
        // A socket reported as readable can still turn out empty, for instance when the kernel
        // drops a packet with a bad checksum. Without MSG_DONTWAIT, recv() could then block past
        // the deadline; EAGAIN just leads back to poll().
        const ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got < 0)
            return failed(std::string("receiving the reply failed: ") + std::strerror(errno));

        IcmpMessage message;
        std::string why;
        // A raw IPv4 socket delivers the IP header in front of the ICMP message and a datagram
        // socket does not, hence !datagram. A message that cannot be parsed ends the ping as an
        // error.
        if (!parseIcmp(buffer, static_cast<std::size_t>(got), !datagram, message, why))
            return failed(why);
        const Outcome outcome = classify(message, !datagram, identifier_, sequence_);
        // None means the message was not about this request, so the loop waits on with the time
        // left.
        if (outcome != Outcome::None) return outcome;
    }
}

}  // namespace net
