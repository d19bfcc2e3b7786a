#pragma once

#include <QString>

namespace net {
class IcmpEcho;
}

namespace mail {

// The warning a front end shows whenever the echo host cannot be reached.
inline constexpr const char* kNoInternetWarning =
    QT_TRANSLATE_NOOP("mail", "The system could not connect to the internet.");

inline constexpr int kEchoReceiveTimeoutMs = 2000;

// The echo host: the machine-wide setting EchoHost, or os::kDefaultEchoHost (a public
// resolver that answers echo requests) when it is not set.
QString echoHost();

// Points `echo` at echoHost() with the 2000 ms receive time-out.
void configureEchoClient(net::IcmpEcho& echo);

// One echo request through `echo` as configured. True when the reply came in time; false
// for any failure, which the caller shows as kNoInternetWarning. Never throws.
bool CheckInternetConnection(net::IcmpEcho& echo);

}  // namespace mail
