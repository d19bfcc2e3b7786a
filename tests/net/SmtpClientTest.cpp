#include "TestMessages.h"

#include "PeerProcess.h"
#include "SmtpPeers.h"
#include "TestPki.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

using net::MailMessage;
using net::SmtpClient;
using testpeers::AiosmtpdPeer;

// A client pointed at a started aiosmtpd peer, recording its status texts.
class SmtpClientTest : public ::testing::Test {
protected:
    void startPeer(AiosmtpdPeer::Tls tls = AiosmtpdPeer::Tls::None, const QString& cert = {},
                   const QString& key = {}, const QStringList& excludedMechanisms = {}) {
        QString error;
        const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
        ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
        SmtpClient::addTrustedCaFile(pki.caCertificate);
        peer_ = std::make_unique<AiosmtpdPeer>(tls, cert, key, excludedMechanisms);
        ASSERT_TRUE(peer_->start(&error)) << error.toStdString();
        client_.setHost("127.0.0.1");
        client_.setPort(peer_->port());
        client_.setUseTls(tls == AiosmtpdPeer::Tls::Implicit);
        client_.setStatusHandler([this](const QString& text) { statuses_ << text; });
    }

    void useLogin(const QString& password = AiosmtpdPeer::kPassword) {
        client_.setAuthentication(net::SmtpAuthentication::Login);
        client_.setUsername(AiosmtpdPeer::kUser);
        client_.setPassword(password);
    }

    // OAuth sign-in with tokens handed out in turn: the first for a plain request, the next
    // ones for each renewal. Every request is recorded.
    void useTokens(const QStringList& tokens) {
        client_.setAuthentication(net::SmtpAuthentication::OAuth2);
        client_.setUsername(AiosmtpdPeer::kUser);
        client_.setAccessTokenSource([this, tokens](bool renew) {
            tokenRequests_ << renew;
            return tokens.value(std::min<int>(tokenRequests_.count(true), tokens.size() - 1));
        });
    }

    static void addressed(MailMessage& m, const QString& to) {
        testmessages::address(m, "sender@example.com", to);
        m.setSubject("Hello");
    }

    std::unique_ptr<AiosmtpdPeer> peer_;
    SmtpClient client_;
    QStringList statuses_;
    QList<bool> tokenRequests_;
    QTemporaryDir dir_;
};

TEST_F(SmtpClientTest, DeliversEnvelopeAndMessageOverOneConnection) {
    startPeer();
    const QByteArray binary = testmessages::binaryBytes(100 * 1024);
    const QString attachment = testmessages::writeFile(dir_, "photo.jpg", binary);

    client_.connect();
    MailMessage single;
    addressed(single, "ann@example.org");
    single.setCc({"carl@example.org"});
    single.setBcc({"bea@example.org"});
    client_.send(single);

    MailMessage multi;
    addressed(multi, "Bob Brown <bob@example.org>");
    multi.setContentType("Multipart/Mixed");
    multi.addAttachment(attachment);
    multi.addTextPart("text/plain", "Dear Bob,\n.\n..two dots\n.one dot\nbye");
    client_.send(multi);
    client_.disconnect();

    ASSERT_EQ(peer_->messageFiles().size(), 2);
    const QJsonObject first = peer_->envelope(0);
    EXPECT_EQ(first["mail_from"].toString(), "sender@example.com");
    EXPECT_EQ(first["rcpt_tos"].toArray(),
              QJsonArray({"ann@example.org", "carl@example.org", "bea@example.org"}));
    const QJsonObject second = peer_->envelope(1);
    EXPECT_EQ(second["rcpt_tos"].toArray(), QJsonArray({"bob@example.org"}));
    EXPECT_EQ(first["client_port"], second["client_port"]);
    EXPECT_FALSE(first["authenticated"].toBool());

    // What arrived is the message as written, every line ended by CR LF; the server has
    // undone the dot-stuffing, so the dotted body lines are back as they were.
    const QByteArray bytes = peer_->messageBytes(1);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(QByteArray(bytes).replace("\r\n", "").contains('\n'));
    EXPECT_TRUE(bytes.contains("\r\nDear Bob,\r\n.\r\n..two dots\r\n.one dot\r\nbye"));

    const QJsonObject s = testpeers::mimeSummary(peer_->messageFiles()[1]);
    EXPECT_EQ(s["content_type"].toString(), "multipart/mixed");
    const QJsonArray parts = s["parts"].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toObject()["filename"].toString(), "photo.jpg");
    EXPECT_EQ(QByteArray::fromBase64(parts[0].toObject()["payload_base64"].toString().toLatin1()),
              binary);
    EXPECT_EQ(parts[1].toObject()["content_type"].toString(), "text/plain");

    EXPECT_EQ(statuses_, QStringList({"Connecting to 127.0.0.1.", "Connected.", "Encoding text",
                                      "Encoding attachment", "Encoding text", "Disconnecting.",
                                      "Disconnected."}));
}

TEST_F(SmtpClientTest, ReportsResolvingAndConnectingForAHostName) {
    startPeer();
    client_.setHost("localhost");
    client_.connect();
    ASSERT_GE(statuses_.size(), 3);
    EXPECT_EQ(statuses_.first(), "Resolving hostname localhost.");
    EXPECT_TRUE(statuses_.contains("Connecting to 127.0.0.1."));
    EXPECT_EQ(statuses_.last(), "Connected.");
    EXPECT_TRUE(client_.connected());
}

TEST_F(SmtpClientTest, AuthenticatesOncePerConnectionAndAgainAfterReconnecting) {
    startPeer();
    useLogin();
    client_.connect();
    EXPECT_TRUE(client_.advertisedMechanisms().contains("LOGIN"));
    MailMessage m;
    addressed(m, "ann@example.org");
    client_.send(m);
    client_.send(m);
    client_.disconnect();
    client_.connect();
    client_.send(m);

    const QList<QJsonObject> attempts = peer_->authAttempts();
    ASSERT_EQ(attempts.size(), 2);
    EXPECT_EQ(attempts[0]["mechanism"].toString(), "LOGIN");
    EXPECT_EQ(attempts[0]["login"].toString(), AiosmtpdPeer::kUser);
    EXPECT_TRUE(attempts[0]["success"].toBool());
    EXPECT_NE(attempts[0]["client_port"], attempts[1]["client_port"]);
    ASSERT_EQ(peer_->messageFiles().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(peer_->envelope(i)["authenticated"].toBool()) << i;
    EXPECT_EQ(peer_->envelope(0)["client_port"], attempts[0]["client_port"]);
    EXPECT_EQ(peer_->envelope(2)["client_port"], attempts[1]["client_port"]);
}

TEST_F(SmtpClientTest, RefusedLoginFailsWithTheServersTextAndKeepsThePasswordOut) {
    startPeer();
    const QString wrong = "wrong-Pa55-word";
    useLogin(wrong);
    client_.connect();
    MailMessage m;
    addressed(m, "ann@example.org");
    try {
        client_.send(m);
        FAIL() << "a refused login was not reported";
    } catch (const net::SmtpError& e) {
        EXPECT_EQ(e.kind(), net::SmtpError::Kind::Reply);
        EXPECT_NE(std::string(e.what()).find("Authentication"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(wrong.toStdString()), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find(wrong.toUtf8().toBase64().toStdString()),
                  std::string::npos);
    }
    EXPECT_TRUE(client_.connected());
    for (const QString& status : statuses_) EXPECT_FALSE(status.contains(wrong));
    EXPECT_TRUE(peer_->messageFiles().isEmpty());
}

TEST_F(SmtpClientTest, ImplicitTlsCarriesTheWholeSessionAndVerifiesTheServer) {
    startPeer(AiosmtpdPeer::Tls::Implicit);
    useLogin();
    for (const char* host : {"localhost", "127.0.0.1"}) {
        statuses_.clear();
        client_.setHost(host);
        client_.connect();
        EXPECT_TRUE(client_.encrypted());
        MailMessage m;
        addressed(m, "ann@example.org");
        client_.send(m);
        client_.disconnect();
        // Over TLS the resolving and connecting steps are not reported.
        EXPECT_EQ(statuses_,
                  QStringList({"Connected.", "Encoding text", "Disconnecting.", "Disconnected."}))
            << host;
    }
    ASSERT_EQ(peer_->messageFiles().size(), 2);
    EXPECT_TRUE(peer_->envelope(0)["tls"].toBool());
    EXPECT_TRUE(peer_->envelope(1)["authenticated"].toBool());
}

TEST_F(SmtpClientTest, CertificateThatDoesNotVerifyFailsConnectWithTheReason) {
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    struct Case {
        const char* name;
        QString certificate;
        QString key;
        const char* host;
        const char* reason;
    };
    const Case cases[] = {
        {"certificate for another host name", pki.wrongHostCertificate, pki.wrongHostKey,
         "localhost", "mismatch"},
        {"certificate for another address", pki.wrongHostCertificate, pki.wrongHostKey, "127.0.0.1",
         "mismatch"},
        {"authority nobody trusts", pki.untrustedCertificate, pki.untrustedKey, "localhost",
         "issuer certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(AiosmtpdPeer::Tls::Implicit, c.certificate, c.key);
        client_.setHost(c.host);
        try {
            client_.connect();
            ADD_FAILURE() << "connected";
        } catch (const net::SmtpError& e) {
            EXPECT_EQ(e.kind(), net::SmtpError::Kind::Tls);
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        EXPECT_FALSE(client_.connected());
        EXPECT_TRUE(peer_->messageFiles().isEmpty());
    }
}

TEST_F(SmtpClientTest, LoginUpgradesWithStartTlsBeforeThePasswordIsSent) {
    startPeer(AiosmtpdPeer::Tls::StartTls);
    client_.setHost("localhost");
    struct Case {
        bool login;
        bool expectTls;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        if (c.login)
            useLogin();
        else
            client_.setAuthentication(net::SmtpAuthentication::None);
        client_.connect();
        EXPECT_EQ(client_.encrypted(), c.expectTls);
        MailMessage m;
        addressed(m, "ann@example.org");
        client_.send(m);
        client_.disconnect();
    }
    const QList<QJsonObject> attempts = peer_->authAttempts();
    ASSERT_EQ(attempts.size(), 1);
    EXPECT_TRUE(attempts[0]["tls"].toBool());
    ASSERT_EQ(peer_->messageFiles().size(), 2);
    EXPECT_TRUE(peer_->envelope(0)["tls"].toBool());
    EXPECT_TRUE(peer_->envelope(0)["authenticated"].toBool());
    EXPECT_FALSE(peer_->envelope(1)["tls"].toBool());
}

TEST_F(SmtpClientTest, FailedStartTlsNeverFallsBackToSendingThePasswordInTheClear) {
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    startPeer(AiosmtpdPeer::Tls::StartTls, pki.wrongHostCertificate, pki.wrongHostKey);
    client_.setHost("localhost");
    useLogin();
    try {
        client_.connect();
        FAIL() << "connected over a certificate for another host";
    } catch (const net::SmtpError& e) {
        EXPECT_EQ(e.kind(), net::SmtpError::Kind::Tls);
        EXPECT_NE(std::string(e.what()).find("mismatch"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(client_.connected());
    EXPECT_TRUE(peer_->authAttempts().isEmpty());
}

TEST_F(SmtpClientTest, TokenSignInPrefersOauthbearerOverTlsOncePerConnection) {
    struct Case {
        const char* name;
        AiosmtpdPeer::Tls tls;
        QStringList excluded;
        const char* mechanism;
    };
    const Case cases[] = {
        {"implicit TLS, both offered", AiosmtpdPeer::Tls::Implicit, {}, "OAUTHBEARER"},
        {"STARTTLS, only XOAUTH2 offered", AiosmtpdPeer::Tls::StartTls, {"OAUTHBEARER"}, "XOAUTH2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.tls, {}, {}, c.excluded);
        peer_->acceptTokens({"tok-1"});
        client_.setHost("localhost");
        useTokens({"tok-1"});
        client_.connect();
        EXPECT_TRUE(client_.encrypted());
        MailMessage m;
        addressed(m, "ann@example.org");
        client_.send(m);
        client_.send(m);
        client_.disconnect();

        const QList<QJsonObject> attempts = peer_->authAttempts();
        ASSERT_EQ(attempts.size(), 1);
        EXPECT_EQ(attempts[0]["mechanism"].toString(), c.mechanism);
        EXPECT_EQ(attempts[0]["login"].toString(), AiosmtpdPeer::kUser);
        EXPECT_TRUE(attempts[0]["tls"].toBool());
        ASSERT_EQ(peer_->messageFiles().size(), 2);
        EXPECT_TRUE(peer_->envelope(1)["authenticated"].toBool());
    }
}

TEST_F(SmtpClientTest, RefusedTokenIsRenewedOnceThenTheRefusalStands) {
    struct Case {
        const char* name;
        QStringList accepted;
        bool delivered;
    };
    const Case cases[] = {
        {"renewed token accepted", {"fresh"}, true},
        {"renewed token refused too", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(AiosmtpdPeer::Tls::Implicit);
        peer_->acceptTokens(c.accepted);
        tokenRequests_.clear();
        useTokens({"expired", "fresh"});
        client_.connect();
        MailMessage m;
        addressed(m, "ann@example.org");
        try {
            client_.send(m);
            EXPECT_TRUE(c.delivered);
        } catch (const net::SmtpError& e) {
            EXPECT_FALSE(c.delivered) << e.what();
            EXPECT_NE(std::string(e.what()).find("credentials invalid"), std::string::npos)
                << e.what();
            EXPECT_EQ(std::string(e.what()).find("fresh"), std::string::npos);
        }
        EXPECT_EQ(tokenRequests_, QList<bool>({false, true}));
        const QList<QJsonObject> attempts = peer_->authAttempts();
        ASSERT_EQ(attempts.size(), 2);
        EXPECT_EQ(attempts[0]["token"].toString(), "expired");
        EXPECT_EQ(attempts[1]["token"].toString(), "fresh");
        EXPECT_EQ(peer_->messageFiles().size(), c.delivered ? 1 : 0);
        EXPECT_TRUE(client_.connected());
    }
}

// A refused sign-in is told apart from a refused step of the message: the run ends on it. A
// token gets one renewal first, a password no second try.
TEST_F(SmtpClientTest, RefusedSignInIsAnAuthenticationRefusalWithTheServersWords) {
    const QString tenantOff =
        "535 5.7.139 Authentication unsuccessful, SmtpClientAuthentication is disabled for the "
        "Tenant. Visit https://aka.ms/smtp_auth_disabled for more information.";
    struct Case {
        const char* name;
        bool token;
        QString reply;
        int attempts;
    };
    const Case cases[] = {
        {"token, tenant without SMTP AUTH", true, tenantOff, 2},
        {"token, refused", true, "535 5.7.3 Authentication unsuccessful", 2},
        {"password, tenant without SMTP AUTH", false, tenantOff, 1},
        {"password, temporary failure", false, "454 4.7.0 Temporary authentication failure", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(AiosmtpdPeer::Tls::Implicit);
        peer_->acceptTokens({"tok-1", "tok-2"});
        peer_->refuseSignIns(c.reply);
        if (c.token)
            useTokens({"tok-1", "tok-2"});
        else
            useLogin();
        client_.connect();
        MailMessage m;
        addressed(m, "ann@example.org");
        try {
            client_.send(m);
            ADD_FAILURE() << "sent without a sign-in";
        } catch (const net::AuthenticationRefused& e) {
            EXPECT_EQ(QString::number(e.replyCode()) + " " + e.what(), c.reply);
        }
        EXPECT_EQ(peer_->authAttempts().size(), c.attempts);
        EXPECT_TRUE(peer_->messageFiles().isEmpty());
        client_.disconnect();
    }
}

TEST_F(SmtpClientTest, TokenIsNeverSentOverAPlainConnection) {
    startPeer();
    peer_->acceptTokens({"tok-1"});
    useTokens({"tok-1"});
    try {
        client_.connect();
        FAIL() << "connected without TLS";
    } catch (const net::SmtpError& e) {
        EXPECT_EQ(e.kind(), net::SmtpError::Kind::Tls);
        EXPECT_NE(std::string(e.what()).find("secure connection (STARTTLS)"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(client_.connected());
    EXPECT_TRUE(tokenRequests_.isEmpty());
    EXPECT_TRUE(peer_->authAttempts().isEmpty());
}

}  // namespace
