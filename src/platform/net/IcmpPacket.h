#pragma once

#include "platform/net/IcmpEcho.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace net {

// ICMP types the echo client tells apart (RFC 792).
enum IcmpType : std::uint8_t {
    kIcmpEchoReply = 0,
    kIcmpDestinationUnreachable = 3,
    kIcmpEchoRequest = 8,
    kIcmpTimeExceeded = 11,
};

// One ICMP message as far as the echo client cares. For an echo (types 0 and 8) identifier
// and sequence are its own; for an error (types 3 and 11) they are those of the echo request
// it quotes, and `quotesEcho` says whether it quoted one.
struct IcmpMessage {
    std::uint8_t type = 0;
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    bool quotesEcho = false;
};

// An echo request: 8-byte header with a valid checksum, then a short fixed payload.
std::string echoRequest(std::uint16_t identifier, std::uint16_t sequence);

// Reads an ICMP message, after its IPv4 header when `withIpHeader` (raw sockets).
// False, with the reason, when it is too short to hold an ICMP header.
bool parseIcmp(const unsigned char* data, std::size_t size, bool withIpHeader, IcmpMessage& out,
               std::string& why);

// Takes one entry from a datagram socket's error queue (IP_RECVERR) that an ICMP error
// caused. False when the queue held nothing of that kind.
bool readErrorQueue(int fd, IcmpMessage& out);

// What `message` means for the request with `identifier` and `sequence`; Outcome::None for a
// message about another request or of another type. The identifier is checked only when
// `checkIdentifier` (a datagram socket's identifier belongs to the kernel, which filters for us).
IcmpEcho::Outcome classify(const IcmpMessage& message, bool checkIdentifier,
                           std::uint16_t identifier, std::uint16_t sequence);

}  // namespace net
