#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A TCP proxy on 127.0.0.1 in front of a server on 127.0.0.1: every chunk it receives, in
// either direction, is passed on `delayMs` after it arrived, so a connection through it has a
// round trip of twice that. Chunks are not held back by one another: it is a delay line, not
// a queue of sleeps. With `upBytesPerSecond`, what the client sends is taken no faster than
// that (a slow uplink): the proxy reads it in small slices on a schedule and keeps its own
// receive buffer small, so that the client's writes wait as they would on such a link.
class DelayProxy {
public:
    DelayProxy(int upstreamPort, int delayMs, long upBytesPerSecond = 0);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    // 0 when the proxy could not listen.
    int port() const { return port_; }

private:
    void acceptConnections();
    void relay(int client);

    int upstreamPort_;
    int delayMs_;
    long upBytesPerSecond_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> pumps_;
};
