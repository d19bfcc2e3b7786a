#pragma once

#include <QString>

namespace net { class IcmpEcho; }

namespace mail {

// The warning shown whenever the echo host cannot be reached.
inline constexpr const char* kNoInternetWarning = "The system could not connect to the internet.";

inline constexpr int kEchoReceiveTimeoutMs = 2000;

// The echo host: the machine-wide setting EchoHost, or os::kDefaultEchoHost (a public
// resolver that answers echo requests) when it is not set.
QString echoHost();

// Points `echo` at echoHost() with the 2000 ms receive time-out.
void configureEchoClient(net::IcmpEcho& echo);

// One echo request through `echo` as configured. True when the reply came in time; otherwise
// shows kNoInternetWarning as a warning box and answers false. Never throws.
bool CheckInternetConnection(net::IcmpEcho& echo);

}  // namespace mail
