/*
 * Offers two small helpers for network code: a test for numeric addresses and a clock for
 * deadlines.
 */
#include "platform/net/HostText.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <chrono>

namespace net {

bool isNumericAddress(const std::string& host) {
    // Sized for IPv6, the larger form; the parsed bytes are discarded.
    unsigned char buffer[sizeof(struct in6_addr)];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 ||
           inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

long long steadyNowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace net
