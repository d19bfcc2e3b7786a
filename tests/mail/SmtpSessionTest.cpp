#include "SmtpPeers.h"
#include "UnansweredListener.h"
#include "mail/SmtpMailTransport.h"
#include "mail/SmtpSession.h"
#include "platform/net/MailMessage.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonObject>
#include <cerrno>
#include <stdexcept>

namespace {

using mail::SmtpSession;
using testpeers::AiosmtpdPeer;

std::string setUpFailure(SmtpSession& session, const QString& port) {
    try {
        session.SetUpSmtpSession("mail.example.com", "Simple Login", true, port, "user", "pw");
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

TEST(SmtpSessionSetUp, PortTextMustBeAWholeNumber) {
    struct Case {
        const char* text;
        int port;  // 0: the conversion error
    };
    const Case cases[] = {
        {"25", 25},  {"  587", 587},     {"\t465", 465},
        {"+25", 25}, {"-25", -25},       {"0025", 25},
        {"25 ", 0},  {" 25 ", 0},        {"", 0},
        {"   ", 0},  {"25a", 0},         {"2 5", 0},
        {"0x19", 0}, {"$19", 0},         {"+", 0},
        {"- 25", 0}, {"99999999999", 0}, {"2147483647", 2147483647},
    };
    for (const Case& c : cases) {
        SmtpSession session;
        const std::string error = setUpFailure(session, c.text);
        if (c.port == 0) {
            EXPECT_EQ(error, "'" + std::string(c.text) +
                                 "' is not a valid integer value for the Port setting");
            // The steps before the port have taken effect; the port is unchanged.
            EXPECT_EQ(session.client().host(), "mail.example.com");
            EXPECT_EQ(session.client().authentication(), net::SmtpAuthentication::Login);
            EXPECT_TRUE(session.client().useTls());
            EXPECT_EQ(session.client().port(), 25);
            EXPECT_TRUE(session.client().username().isEmpty());
        } else {
            EXPECT_EQ(error, "") << c.text;
            EXPECT_EQ(session.client().port(), c.port) << c.text;
        }
    }
}

TEST(SmtpSessionSetUp, EmptyCredentialsAndUntickedSecureKeepEarlierValues) {
    SmtpSession session;
    session.SetUpSmtpSession(" host ", "Simple Login", true, "465", "ann", "secret");
    session.SetUpSmtpSession("other", "None", false, "25", "", "");
    EXPECT_EQ(session.client().host(), "other");
    EXPECT_EQ(session.client().authentication(), net::SmtpAuthentication::None);
    EXPECT_TRUE(session.client().useTls());
    EXPECT_EQ(session.client().username(), "ann");
    session.SetUpSmtpSession(" host ", "x", false, "25", "bob", "");
    EXPECT_EQ(session.client().host(), " host ");
    EXPECT_EQ(session.client().username(), "bob");
}

// The kind decides, never the words: the system's words follow the locale.
TEST(SmtpSessionTimeout, TheSystemsTimeOutCountsWhateverItsWords) {
    using net::SmtpError;
    struct Case {
        const char* name;
        SmtpError error;
        bool timeout;
    };
    const Case cases[] = {
        {"English",
         SmtpError::fromSystem(SmtpError::Kind::Network, ETIMEDOUT,
                               "Socket Error # 110\rConnection timed out."),
         true},
        {"German",
         SmtpError::fromSystem(SmtpError::Kind::Network, ETIMEDOUT,
                               "Socket Error # 110\rDie Wartezeit für die Verbindung "
                               "ist abgelaufen."),
         true},
        {"the words without the kind",
         SmtpError(SmtpError::Kind::Network, "Socket Error # 110\rConnection timed out."), false},
        {"another system error",
         SmtpError::fromSystem(SmtpError::Kind::Network, ECONNREFUSED, "Connection timed out"),
         false},
        {"a late reply", SmtpError(SmtpError::Kind::TimedOut, "Read timed out."), false},
        {"a refusal", SmtpError(SmtpError::Kind::Reply, "Connection timed out", 421), false},
    };
    for (const Case& c : cases) EXPECT_EQ(mail::IsSmtpTimeout(c.error), c.timeout) << c.name;
    EXPECT_FALSE(mail::IsSmtpTimeout(std::runtime_error("Connection timed out")));
}

TEST(SmtpSessionTimeout, AConnectionAttemptThatRunsOutOfTimeIsATimeout) {
    testpeers::UnansweredListener listener;
    struct Case {
        int port;
        bool timeout;
    };
    for (const Case c :
         {Case{listener.port(), true}, Case{testpeers::UnansweredListener::closedPort(), false}}) {
        SmtpSession session;
        session.SetUpSmtpSession("127.0.0.1", "None", false, QString::number(c.port), "", "");
        session.client().setConnectTimeoutMs(1000);
        try {
            session.Connect();
            ADD_FAILURE() << "connected to " << c.port;
        } catch (const std::exception& e) {
            EXPECT_EQ(mail::IsSmtpTimeout(e), c.timeout) << e.what();
        }
        EXPECT_FALSE(session.Connected());
    }
}

// A session against aiosmtpd with LOGIN offered.
class SmtpSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(peer_.start(&error)) << error.toStdString();
        port_ = QString::number(peer_.port());
    }

    void sendOne(SmtpSession& session) {
        net::MailMessage m;
        m.setSubject("Orvessa Emailing Test Email");
        m.setFromAddress("office@example.com");
        m.setFromName("Orvessa Emailing Test Email");
        session.Connect();
        m.setRecipients("operator@example.org");
        session.Send(m);
        if (session.Connected()) session.Disconnect();
    }

    AiosmtpdPeer peer_;
    QString port_;
};

TEST_F(SmtpSessionTest, OnlyTheExactSimpleLoginTextAuthenticates) {
    struct Case {
        const char* type;
        bool authenticates;
    };
    const Case cases[] = {
        {"Simple Login", true},
        {"simple login", false},
        {"Simple Login ", false},
        {" Simple Login", false},
        {"SIMPLE LOGIN", false},
        {"None", false},
        {"", false},
    };
    int expectedAttempts = 0;
    for (const Case& c : cases) {
        SmtpSession session;
        session.SetUpSmtpSession("127.0.0.1", c.type, false, port_, AiosmtpdPeer::kUser,
                                 AiosmtpdPeer::kPassword);
        sendOne(session);
        expectedAttempts += c.authenticates ? 1 : 0;
        EXPECT_EQ(peer_.authAttempts().size(), expectedAttempts) << "'" << c.type << "'";
    }
    ASSERT_EQ(peer_.messageFiles().size(), std::size(cases));
    EXPECT_TRUE(peer_.envelope(0)["authenticated"].toBool());
    EXPECT_FALSE(peer_.envelope(1)["authenticated"].toBool());
}

TEST_F(SmtpSessionTest, TestMessageCarriesSenderSubjectRecipientAndDate) {
    SmtpSession session;
    QStringList statuses;
    session.setOnStatus([&](const QString& text) { statuses << text; });
    session.SetUpSmtpSession("127.0.0.1", "None", false, port_, "", "");
    sendOne(session);
    ASSERT_EQ(peer_.messageFiles().size(), 1);
    const QJsonObject envelope = peer_.envelope(0);
    EXPECT_EQ(envelope["mail_from"].toString(), "office@example.com");
    EXPECT_EQ(envelope["rcpt_tos"].toArray(), QJsonArray({"operator@example.org"}));
    const QJsonObject s = testpeers::mimeSummary(peer_.messageFiles()[0]);
    EXPECT_EQ(s["from_name"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(s["from_address"].toString(), "office@example.com");
    EXPECT_EQ(s["subject"].toString(), "Orvessa Emailing Test Email");
    EXPECT_EQ(s["to"].toArray(), QJsonArray({"operator@example.org"}));
    EXPECT_FALSE(s["date"].toString().isEmpty());
    EXPECT_EQ(statuses.last(), "Disconnected.");
}

}  // namespace

namespace {

// Each client gets a message of its own: an Email text naming several mailboxes, or none, or
// one that could change its command, fails that client before anything is written, and the
// next client is served as usual.
TEST_F(SmtpSessionTest, ClientEmailMustNameExactlyOneMailbox) {
    struct Case {
        const char* email;
        const char* error;  // nullptr: sent to `address`
        const char* address;
    };
    const Case cases[] = {
        {"a@example.org; v1@example.org, v2@example.org",
         "The message was not sent: 'a@example.org; v1@example.org, v2@example.org' holds 3 "
         "addresses, but a "
         "client's Email may hold only one.",
         nullptr},
        {" ; ", "The message was not sent: ' ; ' holds no address.", nullptr},
        {"m5@example.org> NOTIFY=SUCCESS",
         "The message was not sent: the address 'm5@example.org> NOTIFY=SUCCESS' holds '>'.",
         nullptr},
        {"Ann Smith <ann@example.org>", nullptr, "ann@example.org"},
        {"  bob@example.org ", nullptr, "bob@example.org"},
    };
    mail::SmtpMailTransport transport;
    transport.SetUpSmtpSession("127.0.0.1", "None", false, port_, "", "");
    transport.Connect();
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.email);
        transport.ClearMessage();
        transport.SetSender("office@example.com", "Office");
        transport.SetRecipients("earlier@example.org");
        transport.SetRecipients(QString::fromUtf8(c.email));
        std::string error;
        try {
            transport.Send();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (c.error) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_EQ(error, "");
        ASSERT_EQ(peer_.messageFiles().size(), ++sent);
        EXPECT_EQ(peer_.envelope(sent - 1)["rcpt_tos"].toArray(), QJsonArray({c.address}));
    }
    EXPECT_EQ(peer_.messageFiles().size(), 2);
    transport.Disconnect();
}

}  // namespace
