#include "DelayProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

void noDelay(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Slices of a rate-limited stream: 50 a second, each at least 1 KiB.
std::size_t sliceOf(long bytesPerSecond, std::size_t most) {
    if (bytesPerSecond <= 0) return most;
    return std::min(most, std::max<std::size_t>(1024, std::size_t(bytesPerSecond) / 50));
}

// One direction: a reader stamps each chunk with its arrival, a writer passes it on once its
// delay has run out. An empty chunk stands for the end of the stream. With `bytesPerSecond`,
// the reader takes no more than that.
void pump(int from, int to, std::chrono::milliseconds delay, long bytesPerSecond) {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Chunk> line;
    std::thread writer([&] {
        for (;;) {
            std::unique_lock lock(mutex);
            arrived.wait(lock, [&] { return !line.empty(); });
            Chunk chunk = std::move(line.front());
            line.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(chunk.due);
            if (chunk.bytes.empty()) {
                ::shutdown(to, SHUT_WR);
                return;
            }
            std::size_t sent = 0;
            while (sent < chunk.bytes.size()) {
                const ssize_t put =
                    ::send(to, chunk.bytes.data() + sent, chunk.bytes.size() - sent, MSG_NOSIGNAL);
                if (put <= 0) break;
                sent += static_cast<std::size_t>(put);
            }
        }
    });
    char buffer[65536];
    const Clock::time_point start = Clock::now();
    long long taken = 0;
    for (;;) {
        if (bytesPerSecond > 0)
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(taken * 1000000 / bytesPerSecond));
        const ssize_t got = ::recv(from, buffer, sliceOf(bytesPerSecond, sizeof buffer), 0);
        if (got > 0) taken += got;
        std::lock_guard lock(mutex);
        line.push_back(
            Chunk{Clock::now() + delay,
                  got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string()});
        arrived.notify_one();
        if (got <= 0) break;
    }
    writer.join();
}

}  // namespace

DelayProxy::DelayProxy(int upstreamPort, int delayMs, long upBytesPerSecond)
    : upstreamPort_(upstreamPort), delayMs_(delayMs), upBytesPerSecond_(upBytesPerSecond) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (upBytesPerSecond_ > 0) {
        // Accepted sockets inherit it: a slow link holds little in flight.
        const int size = 64 * 1024;
        setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        return;
    }
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { acceptConnections(); });
}

DelayProxy::~DelayProxy() {
    stopping_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        for (int fd : sockets_) ::shutdown(fd, SHUT_RDWR);
    }
    for (std::thread& t : pumps_) t.join();
    for (int fd : sockets_) ::close(fd);
    ::close(listener_);
}

void DelayProxy::acceptConnections() {
    while (!stopping_) {
        pollfd p{listener_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) relay(client);
    }
}

void DelayProxy::relay(int client) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = loopback(upstreamPort_);
    if (::connect(server, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    noDelay(client);
    noDelay(server);
    const std::chrono::milliseconds delay(delayMs_);
    const long up = upBytesPerSecond_;
    std::lock_guard lock(mutex_);
    sockets_.push_back(client);
    sockets_.push_back(server);
    pumps_.emplace_back([=] { pump(client, server, delay, up); });
    pumps_.emplace_back([=] { pump(server, client, delay, 0); });
}
