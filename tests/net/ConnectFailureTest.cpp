/*
 * Checks that a server out of reach gives the same helpful message whether the kernel finds no
 * route or a route marked unreachable. The test enters its own network namespace before adding the
 * route, so the machine's real network is not changed.
 */
#include "NetworkNamespace.h"
#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>

namespace {

// In a network namespace of the test's own, with the loop-back interface only: 10.1.0.0/16
// has no route at all, and 10.2.0.0/16 an "unreachable" one.
TEST(ConnectFailure, ServerThatCannotBeReachedSaysWhatToCheck) {
    QString why;
    if (!testpeers::enterOwnNetworkNamespace(&why))
        GTEST_SKIP() << "no network namespace: " << why.toStdString();
    QString output;
    ASSERT_TRUE(testpeers::shell("ip route add unreachable 10.2.0.0/16", &output))
        << output.toStdString();
    for (const char* host : {"10.1.0.1", "10.2.0.1"}) {
        SCOPED_TRACE(host);
        net::SmtpClient client;
        client.setHost(host);
        client.setPort(587);
        client.setConnectTimeoutMs(2000);
        // Stays empty if connect() succeeds, which then fails the comparison below. An exception
        // of another type is not caught and fails the test too.
        std::string error;
        try {
            client.connect();
        } catch (const net::SmtpError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Could not connect to " + std::string(host) +
                             " port 587: the server cannot be reached from this computer (is the "
                             "network connected, "
                             "and is the server name right?)");
        EXPECT_FALSE(client.connected());
    }
}

}  // namespace
