/*
 * Builds ICMP echo requests and turns what comes back into an outcome for one of them. Messages
 * reach classify() in one form by two routes: parseIcmp() reads received bytes, and
 * readErrorQueue() takes an error the kernel queued on a socket; both fill an IcmpMessage.
 * Multi-byte fields are read and written byte by byte in network order. No state is kept between
 * calls, so the caller supplies the identifier and sequence to match.
 */
#include "platform/net/IcmpPacket.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <cstring>

namespace net {
namespace {

constexpr std::size_t kIcmpHeaderSize = 8;
constexpr char kPayload[] = "Tessaly reachability check";

std::uint16_t readBigEndian16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void writeBigEndian16(std::string& s, std::size_t at, std::uint16_t value) {
    s[at] = static_cast<char>(value >> 8);
    s[at + 1] = static_cast<char>(value & 0xff);
}

// The Internet checksum (RFC 1071) of `data`.
std::uint16_t internetChecksum(const std::string& data) {
    std::uint32_t sum = 0;
    // Testing `i + 1 < size` keeps empty input out of the loop, where `size - 1` would wrap
    // around.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        sum += readBigEndian16(reinterpret_cast<const unsigned char*>(data.data() + i));
    }
    // An odd last byte counts as the high half of a zero-padded word: 0xAB adds 0xAB00.
    if (data.size() % 2)
        sum += static_cast<std::uint32_t>(static_cast<unsigned char>(data.back()) << 8);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    // One fold may carry again, hence the loop: 0x2FFFF becomes 0x10001, then 0x0002, and the
    // result is 0xFFFD.
    return static_cast<std::uint16_t>(~sum);
}

// Skips an IPv4 header; nullptr when `size` cannot hold it.
const unsigned char* afterIpHeader(const unsigned char* data, std::size_t& size) {
    if (size < 20) return nullptr;
    // The low four bits count 32-bit words: 5 means 20 bytes, 15 the maximum of 60.
    const std::size_t headerLength = static_cast<std::size_t>(data[0] & 0x0f) * 4;
    if (headerLength < 20 || size < headerLength) return nullptr;
    // `size` shrinks with the pointer, so the caller's next length check covers only what follows
    // the header. On failure it keeps its old value.
    size -= headerLength;
    return data + headerLength;
}

}  // namespace

std::string echoRequest(std::uint16_t identifier, std::uint16_t sequence) {
    std::string packet(kIcmpHeaderSize, '\0');
    packet[0] = static_cast<char>(kIcmpEchoRequest);
    writeBigEndian16(packet, 4, identifier);
    writeBigEndian16(packet, 6, sequence);
    packet.append(kPayload, sizeof kPayload - 1);
    // Has to come last: the sum covers identifier, sequence and payload, and its own field must
    // still be zero while it is computed.
    writeBigEndian16(packet, 2, internetChecksum(packet));
    return packet;
}

bool parseIcmp(const unsigned char* data, std::size_t size, bool withIpHeader, IcmpMessage& out,
               std::string& why) {
    if (withIpHeader) data = afterIpHeader(data, size);
    if (!data || size < kIcmpHeaderSize) {
        why = "an ICMP message too short to hold its header came back";
        return false;
    }
    // Clears what an earlier message left in `out`, such as `quotesEcho`. On the failure path
    // above, `out` stays untouched.
    out = IcmpMessage{};
    out.type = data[0];
    if (out.type == kIcmpEchoReply || out.type == kIcmpEchoRequest) {
        out.identifier = readBigEndian16(data + 4);
        out.sequence = readBigEndian16(data + 6);
        return true;
    }
    if (out.type == kIcmpDestinationUnreachable || out.type == kIcmpTimeExceeded) {
        // The error quotes the offending IP header and at least 8 bytes of what followed it.
        std::size_t quotedSize = size - kIcmpHeaderSize;
        const unsigned char* quoted = afterIpHeader(data + kIcmpHeaderSize, quotedSize);
        // With the shortest IP header this takes 20 + 8 quoted bytes. A shorter quote leaves
        // `quotesEcho` false but is no parse failure, and classify() then ignores the message.
        if (quoted && quotedSize >= kIcmpHeaderSize && quoted[0] == kIcmpEchoRequest) {
            out.quotesEcho = true;
            out.identifier = readBigEndian16(quoted + 4);
            out.sequence = readBigEndian16(quoted + 6);
        }
    }
    return true;
}

bool readErrorQueue(int fd, IcmpMessage& out) {
    unsigned char original[512];
    unsigned char control[512];
    iovec io{original, sizeof original};
    msghdr header{};
    header.msg_iov = &io;
    header.msg_iovlen = 1;
    header.msg_control = control;
    header.msg_controllen = sizeof control;
    // Returns at once when the queue is empty. A datagram longer than `original` is cut, which
    // does no harm because only its first 8 bytes are used.
    const ssize_t got = ::recvmsg(fd, &header, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (got < 0) return false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
        sock_extended_err error;
        // Copied out because CMSG_DATA need not be aligned for the struct.
        std::memcpy(&error, CMSG_DATA(c), sizeof error);
        // Errors raised by this host itself have another origin. The entry has already left the
        // queue, so false does not prove that the queue is empty.
        if (error.ee_origin != SO_EE_ORIGIN_ICMP) return false;
        out = IcmpMessage{};
        out.type = error.ee_type;
        // The queued data is the request that caused the error, from its ICMP header on.
        if (static_cast<std::size_t>(got) >= kIcmpHeaderSize && original[0] == kIcmpEchoRequest) {
            out.quotesEcho = true;
            out.identifier = readBigEndian16(original + 4);
            out.sequence = readBigEndian16(original + 6);
        }
        return true;
    }
    return false;
}

IcmpEcho::Outcome classify(const IcmpMessage& message, bool checkIdentifier,
                           std::uint16_t identifier, std::uint16_t sequence) {
    using Outcome = IcmpEcho::Outcome;
    const bool ours =
        message.sequence == sequence && (!checkIdentifier || message.identifier == identifier);
    switch (message.type) {
    case kIcmpEchoReply:
    case kIcmpEchoRequest: return ours ? Outcome::Reply : Outcome::None;
    case kIcmpDestinationUnreachable:
        // Without `quotesEcho` the zero defaults of identifier and sequence could match a request
        // whose sequence is 0.
        return message.quotesEcho && ours ? Outcome::Unreachable : Outcome::None;
    case kIcmpTimeExceeded:
        return message.quotesEcho && ours ? Outcome::TimeExceeded : Outcome::None;
    default:
        // A raw socket sees every ICMP message this host receives (redirects, timestamps,
        // other programs' traffic): none of them says anything about our request.
        return Outcome::None;
    }
}

}  // namespace net
