// When the Simple Login password may go out unencrypted, decided on real connections: inside a
// network namespace of the test's own, a peer on an address that is not a loopback address
// stands for a server elsewhere, and one on 127.0.0.1 for a server on this machine.
#include "NetworkNamespace.h"
#include "SmtpPeers.h"
#include "TestMessages.h"
#include "TestPki.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>

namespace {

using net::SmtpClient;
using testpeers::AiosmtpdPeer;

const QString kOutside = QString::fromLatin1(testpeers::kOutsideAddress);

class PasswordPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!testpeers::enterOwnNetworkNamespace(&why))
            GTEST_SKIP() << "no network namespace: " << why.toStdString();
        ASSERT_TRUE(testpeers::addOutsideAddress(&why)) << why.toStdString();
        const testpeers::TestPki& pki = testpeers::TestPki::get(&why);
        ASSERT_FALSE(pki.caCertificate.isEmpty()) << why.toStdString();
        SmtpClient::addTrustedCaFile(pki.caCertificate);
    }

    std::unique_ptr<AiosmtpdPeer> startPeer(const QString& address, AiosmtpdPeer::Tls tls,
                                            int port = 0) {
        auto peer = std::make_unique<AiosmtpdPeer>(tls);
        peer->listenAt(address, port);
        QString error;
        EXPECT_TRUE(peer->start(&error)) << error.toStdString();
        return peer;
    }

    // A client with Simple Login credentials and a policy whose memory is `remembered`.
    void configure(SmtpClient& client, const QString& host, int port, bool consent,
                   net::SmtpAuthentication authentication = net::SmtpAuthentication::Login) {
        client.setHost(host);
        client.setPort(port);
        client.setConnectTimeoutMs(5000);
        client.setAuthentication(authentication);
        client.setUsername(AiosmtpdPeer::kUser);
        client.setPassword(AiosmtpdPeer::kPassword);
        net::PasswordPolicy policy;
        policy.allowUnencrypted = consent;
        policy.offeredStartTlsBefore = [this](const QString& s) { return remembered.contains(s); };
        policy.rememberStartTls = [this](const QString& s) { remembered.append(s); };
        policy.unencryptedAdvice = "Tick the box.";
        policy.withdrawnAdvice = "Check the network.";
        client.setPasswordPolicy(policy);
    }

    // Connects and sends one message; the failure's text, or empty when it was sent.
    static std::string sendOne(SmtpClient& client) {
        try {
            client.connect();
            net::MailMessage m;
            testmessages::address(m, "sender@example.com", "ann@example.org");
            m.setSubject("Hello");
            client.send(m);
            client.disconnect();
            return {};
        } catch (const net::SmtpError& e) {
            EXPECT_EQ(e.kind(), net::SmtpError::Kind::Tls) << e.what();
            EXPECT_FALSE(client.connected());
            return e.what();
        }
    }

    QStringList remembered;
};

TEST_F(PasswordPolicyTest, APasswordGoesUnencryptedOnlyToThisMachineOrWithConsent) {
    struct Case {
        const char* name;
        QString address;
        bool consent;
        net::SmtpAuthentication authentication;
        bool sent;
    };
    const Case cases[] = {
        {"elsewhere, no consent", kOutside, false, net::SmtpAuthentication::Login, false},
        {"elsewhere, consent", kOutside, true, net::SmtpAuthentication::Login, true},
        {"this machine", "127.0.0.1", false, net::SmtpAuthentication::Login, true},
        {"elsewhere, no password", kOutside, false, net::SmtpAuthentication::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto peer = startPeer(c.address, AiosmtpdPeer::Tls::None);
        SmtpClient client;
        configure(client, c.address, peer->port(), c.consent, c.authentication);
        const std::string error = sendOne(client);
        EXPECT_EQ(error.empty(), c.sent) << error;
        EXPECT_EQ(peer->messageFiles().size(), c.sent ? 1 : 0);
        const bool login = c.authentication == net::SmtpAuthentication::Login;
        EXPECT_EQ(peer->authAttempts().size(), c.sent && login ? 1 : 0);
        if (c.sent) continue;
        EXPECT_EQ(error, "The password was not sent: the connection to " + kOutside.toStdString() +
                             " port " + std::to_string(peer->port()) +
                             " is not encrypted and the server offers no secure connection "
                             "(STARTTLS), so anyone on the network could read it.\rTick the box.");
    }
    EXPECT_TRUE(remembered.isEmpty());
}

// The first connection goes over STARTTLS, and the server is remembered; then the same address
// and port answer without the offer, as when someone on the path removes it: the password
// stays here, consent or not.
TEST_F(PasswordPolicyTest, AServerThatNoLongerOffersStartTlsIsRefusedEvenWithConsent) {
    int port = 0;
    {
        const auto secure = startPeer(kOutside, AiosmtpdPeer::Tls::StartTls);
        port = secure->port();
        SmtpClient client;
        configure(client, kOutside, port, false);
        EXPECT_EQ(sendOne(client), "");
        ASSERT_EQ(secure->authAttempts().size(), 1);
        EXPECT_TRUE(secure->authAttempts()[0]["tls"].toBool());
    }
    EXPECT_EQ(remembered, QStringList{kOutside + ":" + QString::number(port)});

    const auto stripped = startPeer(kOutside, AiosmtpdPeer::Tls::None, port);
    for (bool consent : {false, true}) {
        SCOPED_TRACE(consent ? "consent" : "no consent");
        SmtpClient client;
        configure(client, kOutside, port, consent);
        const std::string error = sendOne(client);
        EXPECT_EQ(error, "The password was not sent: " + kOutside.toStdString() + " port " +
                             std::to_string(port) +
                             " offered a secure connection (STARTTLS) before and no longer does, "
                             "as when someone on the network removes the offer to read the "
                             "password.\rCheck the network.");
    }
    EXPECT_TRUE(stripped->authAttempts().isEmpty());
    EXPECT_TRUE(stripped->messageFiles().isEmpty());
}

}  // namespace
