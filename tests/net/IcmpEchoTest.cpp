#include "NetworkNamespace.h"
#include "platform/net/IcmpEcho.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QString>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using net::IcmpEcho;
using Outcome = IcmpEcho::Outcome;

// In a network namespace of its own: 127.0.0.1 answers, echo requests to 127.0.0.2 are
// dropped, and those to 127.0.0.3 are answered with host-unreachable.
class IcmpNamespace : public ::testing::Test {
protected:
    // `datagram`: ICMP datagram sockets allowed for every group, else for nobody (raw socket).
    void prepare(bool datagram) {
        QString why;
        if (!testpeers::enterOwnNetworkNamespace(&why))
            GTEST_SKIP() << "no network namespace: " << why.toStdString();
        QString output;
        const bool rules = testpeers::shell(
            "nft add table ip echotest && "
            "nft 'add chain ip echotest input { type filter hook input priority 0; }' && "
            "nft add rule ip echotest input ip daddr 127.0.0.2 icmp type echo-request drop && "
            "nft add rule ip echotest input ip daddr 127.0.0.3 icmp type echo-request "
            "reject with icmp type host-unreachable",
            &output);
        if (!rules) GTEST_SKIP() << "nftables not usable here: " << output.toStdString();
        ASSERT_TRUE(testpeers::setPingGroupRange(datagram ? "0 2147483647" : "1 0"));
    }
};

// Every case once through the datagram socket and once through the raw socket.
class IcmpEchoTest : public IcmpNamespace, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { prepare(datagram()); }
    bool datagram() const { return GetParam(); }
    void expectSocketKind(const IcmpEcho& echo) const {
        EXPECT_EQ(echo.lastUsedDatagramSocket(), datagram());
    }
};

class RawIcmpEchoTest : public IcmpNamespace {
protected:
    void SetUp() override { prepare(false); }
};

TEST_P(IcmpEchoTest, ClassifiesWhatComesBack) {
    struct Case {
        const char* host;
        Outcome outcome;
    };
    const Case cases[] = {
        {"127.0.0.1", Outcome::Reply},
        {"127.0.0.3", Outcome::Unreachable},
        {"127.0.0.2", Outcome::NoReply},
    };
    IcmpEcho echo;
    echo.setReceiveTimeoutMs(2000);
    for (const Case& c : cases) {
        echo.setHost(c.host);
        EXPECT_EQ(echo.ping(), c.outcome == Outcome::Reply) << c.host;
        EXPECT_EQ(echo.lastOutcome(), c.outcome) << c.host << ": " << echo.lastError();
        expectSocketKind(echo);
    }
}

TEST_P(IcmpEchoTest, HostTextThatIsNotANumericAddressIsNotReachable) {
    IcmpEcho echo;
    for (const char* host : {"localhost", "", "127.0.0", "127.0.0.1 "}) {
        echo.setHost(host);
        EXPECT_FALSE(echo.ping()) << host;
        EXPECT_EQ(echo.lastOutcome(), Outcome::Error) << host;
    }
}

// The sequence numbers of our echo requests (known by their payload) that reach 127.0.0.1,
// read through a raw socket of the test's own.
std::vector<std::uint16_t> capturedRequestSequences(int fd) {
    static const std::string payload = "Tessaly reachability check";
    std::vector<std::uint16_t> sequences;
    unsigned char buffer[1500];
    for (int i = 0; i < 64; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        const std::size_t ipLength = static_cast<std::size_t>(buffer[0] & 0x0f) * 4;
        if (got < static_cast<ssize_t>(ipLength + 8 + payload.size())) continue;
        const unsigned char* icmp = buffer + ipLength;
        if (icmp[0] != 8 ||
            std::string(reinterpret_cast<const char*>(icmp + 8), payload.size()) != payload)
            continue;
        sequences.push_back(static_cast<std::uint16_t>(icmp[6] << 8 | icmp[7]));
    }
    return sequences;
}

TEST_P(IcmpEchoTest, TwoChecksSendConsecutiveSequenceNumbers) {
    const int capture = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    ASSERT_GE(capture, 0);
    IcmpEcho echo;
    echo.setHost("127.0.0.1");
    ASSERT_TRUE(echo.ping());
    ASSERT_TRUE(echo.ping());
    expectSocketKind(echo);
    EXPECT_EQ(echo.lastSequence(), 2);
    const std::vector<std::uint16_t> seen = capturedRequestSequences(capture);
    ::close(capture);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(static_cast<std::uint16_t>(seen[1] - seen[0]), 1);
}

// A datagram socket is handed only its own replies by the kernel; a raw socket sees them all.
TEST_F(RawIcmpEchoTest, ReplyForAnotherRequestIsIgnored) {
    // While the check waits for an answer from the silent 127.0.0.2, echo replies carrying
    // our identifier but another sequence number (and our sequence number but another
    // identifier) arrive; none of them counts.
    const std::uint16_t identifier = static_cast<std::uint16_t>(::getpid());
    std::atomic<bool> stop{false};
    std::thread forger([&] {
        const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        for (int round = 0; round < 60 && !stop; ++round) {
            const std::uint16_t forged[][2] = {{identifier, 2},
                                               {static_cast<std::uint16_t>(identifier + 1), 1}};
            for (const auto& f : forged) {
                unsigned char packet[8] = {0,
                                           0,
                                           0,
                                           0,
                                           static_cast<unsigned char>(f[0] >> 8),
                                           static_cast<unsigned char>(f[0]),
                                           static_cast<unsigned char>(f[1] >> 8),
                                           static_cast<unsigned char>(f[1])};
                std::uint32_t sum = 0;
                for (int i = 0; i < 8; i += 2) sum += packet[i] << 8 | packet[i + 1];
                while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
                packet[2] = static_cast<unsigned char>(~sum >> 8);
                packet[3] = static_cast<unsigned char>(~sum);
                ::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::close(fd);
    });
    IcmpEcho echo;
    echo.setHost("127.0.0.2");
    EXPECT_FALSE(echo.ping());
    EXPECT_EQ(echo.lastSequence(), 1);
    EXPECT_EQ(echo.lastOutcome(), Outcome::NoReply) << echo.lastError();
    stop = true;
    forger.join();
}

// An ICMP message with a valid checksum: type, code, the four bytes after the checksum, body.
std::vector<unsigned char> icmpMessage(unsigned char type, unsigned char code, std::uint16_t high,
                                       std::uint16_t low,
                                       const std::vector<unsigned char>& body = {}) {
    std::vector<unsigned char> m = {type,
                                    code,
                                    0,
                                    0,
                                    static_cast<unsigned char>(high >> 8),
                                    static_cast<unsigned char>(high),
                                    static_cast<unsigned char>(low >> 8),
                                    static_cast<unsigned char>(low)};
    for (const unsigned char b : body) m.push_back(b);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < m.size(); i += 2)
        sum += m[i] << 8 | (i + 1 < m.size() ? m[i + 1] : 0);
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    m[2] = static_cast<unsigned char>(~sum >> 8);
    m[3] = static_cast<unsigned char>(~sum);
    return m;
}

// What an ICMP error quotes: an IPv4 header for `protocol` from 127.0.0.1 to 127.0.0.2, and
// the first eight bytes of what it carried.
std::vector<unsigned char> quoted(unsigned char protocol,
                                  const std::vector<unsigned char>& firstEight) {
    std::vector<unsigned char> q = {0x45, 0, 0,   28, 0, 0, 0,   0, 64, protocol,
                                    0,    0, 127, 0,  0, 1, 127, 0, 0,  2};
    for (std::size_t i = 0; i < 8; ++i) q.push_back(firstEight.at(i));
    return q;
}

// Sends `messages` to 127.0.0.1, each `gapMs` after the one before.
void sendIcmpMessages(const std::vector<std::vector<unsigned char>>& messages, int gapMs) {
    const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    for (const auto& m : messages) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
        ::sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
    ::close(fd);
}

// A raw socket sees every ICMP message the host receives. While the check waits for the
// silent 127.0.0.2, other traffic arrives: other types, and errors about other packets or
// other requests. None of it decides anything: without an answer the check ends without a
// reply, and an answer that follows the traffic still counts.
TEST_F(RawIcmpEchoTest, UnrelatedIcmpTrafficIsPassedOver) {
    const std::uint16_t identifier = static_cast<std::uint16_t>(::getpid());
    const std::vector<unsigned char> udp = {0x30, 0x39, 0x00, 0x35, 0, 8, 0, 0};
    const std::vector<std::vector<unsigned char>> traffic = {
        icmpMessage(13, 0, 0x1234, 1, std::vector<unsigned char>(12, 0)),  // timestamp request
        icmpMessage(5, 1, 0x7f00, 0x0001, quoted(17, udp)),                // redirect
        icmpMessage(3, 3, 0, 0, quoted(17, udp)),  // port unreachable for a UDP packet
        icmpMessage(3, 1, 0, 0,
                    quoted(1, icmpMessage(8, 0, identifier, 7))),  // about another request
        icmpMessage(11, 0, 0, 0, quoted(1, icmpMessage(8, 0, identifier + 1, 1))),
        icmpMessage(9, 0, 0, 0),  // router advertisement
    };
    for (const bool answered : {false, true}) {
        SCOPED_TRACE(answered ? "answered" : "unanswered");
        IcmpEcho echo;
        echo.setHost("127.0.0.2");
        echo.setReceiveTimeoutMs(1500);
        std::vector<std::vector<unsigned char>> messages = traffic;
        if (answered) messages.push_back(icmpMessage(0, 0, identifier, 1));
        std::thread sender([&] { sendIcmpMessages(messages, 50); });
        EXPECT_EQ(echo.ping(), answered);
        EXPECT_EQ(echo.lastOutcome(), answered ? Outcome::Reply : Outcome::NoReply)
            << echo.lastError();
        sender.join();
    }
}

TEST_P(IcmpEchoTest, NoSocketMeansNotReachable) {
    ASSERT_TRUE(testpeers::setPingGroupRange("1 0"));
    ASSERT_TRUE(testpeers::dropRawSocketCapability());
    IcmpEcho echo;
    echo.setHost("127.0.0.1");
    EXPECT_FALSE(echo.ping());
    EXPECT_EQ(echo.lastOutcome(), Outcome::Error);
    EXPECT_NE(echo.lastError().find("no ICMP socket"), std::string::npos) << echo.lastError();
}

INSTANTIATE_TEST_SUITE_P(Sockets, IcmpEchoTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Datagram" : "Raw"; });

}  // namespace
