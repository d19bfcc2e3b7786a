#pragma once

#include <string>

namespace net {

// True when `host` is a numeric IPv4 or IPv6 address (nothing to resolve).
bool isNumericAddress(const std::string& host);

// Milliseconds of the monotonic clock, for deadlines.
long long steadyNowMs();

}  // namespace net
