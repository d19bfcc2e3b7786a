#pragma once

#include <QString>

namespace testpeers {

// Moves this process into a network namespace of its own with the loop-back interface up,
// so that a test may add firewall rules and change ICMP settings that nothing else sees.
// False, with the reason, when that is not possible (not root, no iproute2).
bool enterOwnNetworkNamespace(QString* why);

// An address that is not a loopback address (TEST-NET-1, RFC 5737), which
// addOutsideAddress() gives to the loop-back interface of the test's own namespace: a
// connection to it stays on this machine but is, to the client, one to another host.
inline constexpr const char* kOutsideAddress = "192.0.2.25";
bool addOutsideAddress(QString* why);

// Runs a shell command inside the current namespace; true when it exited with 0.
bool shell(const QString& command, QString* output = nullptr);

// net.ipv4.ping_group_range of this namespace: "0 2147483647" lets every group open ICMP
// datagram sockets, "1 0" lets nobody.
bool setPingGroupRange(const char* range);

// Takes CAP_NET_RAW away from this process, so that raw sockets can no longer be opened.
bool dropRawSocketCapability();

}  // namespace testpeers
