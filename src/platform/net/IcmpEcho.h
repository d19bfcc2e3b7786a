#pragma once

#include <string>

namespace net {

// One ICMP echo request to an IPv4 host and the wait for its reply.
class IcmpEcho {
public:
    IcmpEcho();
    ~IcmpEcho();

    void setHost(const std::string& ipv4);  // numeric dotted IPv4 only
    const std::string& host() const;
    void setReceiveTimeoutMs(int ms);

    // Sends one request and waits for the matching reply; true when it came in time.
    // Every error counts as no reply.
    bool ping();

private:
    std::string host_;
    int receiveTimeoutMs_ = 2000;
    unsigned short sequence_ = 0;
};

}  // namespace net
