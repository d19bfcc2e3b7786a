#pragma once

#include <cstdint>
#include <string>

namespace net {

// One ICMP echo request (RFC 792) to an IPv4 host and the wait for its reply. Sent through an
// unprivileged ICMP datagram socket where the system allows one, else through a raw socket.
// Each request carries the next sequence number; only messages about that request count, and
// any other ICMP traffic the socket sees is passed over.
class IcmpEcho {
public:
    // What the last ping() found.
    enum class Outcome {
        None,          // no ping yet
        Reply,         // echo reply (or, from a loop-back host, our own request) in time
        Unreachable,   // destination unreachable for our request
        TimeExceeded,  // time exceeded for our request
        NoReply,       // nothing about our request within the receive time-out
        Error,         // the socket could not be opened, a send or receive failed, a bad host
                       // text, or a message too short to be ICMP; see lastError()
    };

    IcmpEcho();
    ~IcmpEcho();

    void setHost(const std::string& ipv4);  // numeric dotted IPv4 only; no name is resolved
    const std::string& host() const;
    void setReceiveTimeoutMs(int ms);
    int receiveTimeoutMs() const;

    // Sends one request and waits for the matching reply; true when it came in time.
    // Every error counts as no reply; nothing is thrown.
    bool ping();

    Outcome lastOutcome() const { return lastOutcome_; }
    const std::string& lastError() const { return lastError_; }
    // The sequence number of the last request (0 before the first).
    std::uint16_t lastSequence() const { return sequence_; }
    // Whether the last request went through the unprivileged datagram socket (else raw).
    bool lastUsedDatagramSocket() const { return lastUsedDatagram_; }

private:
    Outcome exchange();

    std::string host_;
    int receiveTimeoutMs_ = 2000;
    std::uint16_t sequence_ = 0;
    std::uint16_t identifier_ = 0;
    Outcome lastOutcome_ = Outcome::None;
    std::string lastError_;
    bool lastUsedDatagram_ = false;
};

}  // namespace net
