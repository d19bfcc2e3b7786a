#include "TestMessages.h"

#include "SmtpPeers.h"
#include "TestPki.h"
#include "UnansweredListener.h"
#include "WaitUntil.h"
#include "platform/net/MailMessage.h"
#include "platform/net/SmtpClient.h"

#include <gtest/gtest.h>

namespace {

using net::MailMessage;
using net::SmtpClient;
using net::SmtpError;
using testpeers::ScriptedPeer;

// A client talking to the scripted peer; replies that never come are given up after 1.5 s.
class SmtpFaultTest : public ::testing::Test {
protected:
    void startPeer(const QString& script) {
        peer_ = std::make_unique<ScriptedPeer>(script);
        QString error;
        ASSERT_TRUE(peer_->start(&error)) << error.toStdString();
        client_.setHost("127.0.0.1");
        client_.setPort(peer_->port());
        client_.setReplyTimeoutMs(1500);
        client_.setStatusHandler([this](const QString& text) { statuses_ << text; });
    }

    static MailMessage& message() {
        static MailMessage m;
        testmessages::address(m, "ann@example.com", "bob@example.org");
        m.setSubject("Hello");
        m.setContentType("Multipart/Mixed");
        m.removeAllParts();
        m.addTextPart("text/plain", QString("line of text\n").repeated(20000));
        return m;
    }

    // The message of the failure of `operation`, empty when it did not fail.
    static std::string failureOf(const std::function<void()>& operation) {
        try {
            operation();
        } catch (const SmtpError& e) {
            return e.what();
        }
        return {};
    }

    // The peer writes what it received before answering; QUIT is not answered, so wait for it.
    bool recordEndsWith(const QByteArray& tail) {
        return testsupport::waitUntil([&] { return peer_->record().endsWith(tail); },
                                      std::chrono::seconds(5));
    }

    // The peer's round trips, once it has answered QUIT.
    QStringList turnsUntilQuit() {
        testsupport::waitUntil(
            [&] { return peer_->turns().value(peer_->turns().size() - 1) == "QUIT"; },
            std::chrono::seconds(5));
        return peer_->turns();
    }

    std::unique_ptr<ScriptedPeer> peer_;
    SmtpClient client_;
    QStringList statuses_;
};

TEST_F(SmtpFaultTest, RefusedGreetingOrHeloFailsConnectWithTheReplyText) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {R"({"greeting": "554 No SMTP service here"})", "No SMTP service here"},
        {R"({"greeting": "421-Too busy\n421 come back later"})", "Too busy\rcome back later"},
        {R"({"replies": {"EHLO": "500 What?", "HELO": "550 Not you"}})", "Not you"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        startPeer(c.script);
        EXPECT_EQ(failureOf([&] { client_.connect(); }), c.error);
        EXPECT_FALSE(client_.connected());
        EXPECT_TRUE(recordEndsWith("QUIT\r\n"));
    }
}

TEST_F(SmtpFaultTest, EhloRefusedFallsBackToHeloAndSendsWithoutAuthentication) {
    for (const char* script : {R"({"replies": {"EHLO": "500 Unknown command"}})",
                               R"({"replies": {"EHLO": "250-peer\n250 AUTH PLAIN CRAM-MD5"}})"}) {
        SCOPED_TRACE(script);
        startPeer(script);
        client_.setAuthentication(net::SmtpAuthentication::Login);
        client_.setUsername("user");
        client_.setPassword("pass");
        client_.connect();
        client_.send(message());
        const QByteArray record = peer_->record();
        EXPECT_FALSE(record.contains("AUTH")) << record.left(300).toStdString();
        EXPECT_TRUE(record.contains(
            "MAIL FROM:<ann@example.com>\r\nRCPT TO:<bob@example.org>\r\nDATA\r\n"));
        EXPECT_EQ(record.contains("HELO "), QByteArray(script).contains("500"));
        client_.disconnect();
    }
}

TEST_F(SmtpFaultTest, RefusedStepFailsSendWithTheReplyTextAndKeepsTheConnection) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {R"({"replies": {"MAIL": "550 5.7.1 Sender refused"}})", "5.7.1 Sender refused"},
        {R"({"replies": {"RCPT": "550 5.1.1 No such user"}})", "5.1.1 No such user"},
        {R"({"replies": {"DATA": "554 5.5.1 No valid recipients"}})", "5.5.1 No valid recipients"},
        {R"({"final": "552-5.3.4 Message too big\n552 5.3.4 for this server"})",
         "5.3.4 Message too big\r5.3.4 for this server"},
        // Without PIPELINING the commands go one by one.
        {R"({"replies": {"EHLO": "250 peer", "RCPT": "550 5.1.1 No such user"}})",
         "5.1.1 No such user"},
        // With CHUNKING the message goes with the envelope; each reply is still judged.
        {R"({"replies": {"EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING", "MAIL": "550 5.7.1 Sender refused"}})",
         "5.7.1 Sender refused"},
        {R"({"replies": {"EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING", "RCPT": "550 5.1.1 No such user"}})",
         "5.1.1 No such user"},
        {R"({"replies": {"EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING"}, "final": "552 5.3.4 Message too big"})",
         "5.3.4 Message too big"},
        {R"({"replies": {"EHLO": "250-peer\n250 CHUNKING"}, "final": "552 5.3.4 Message too big"})",
         "5.3.4 Message too big"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        startPeer(c.script);
        client_.connect();
        EXPECT_EQ(failureOf([&] { client_.send(message()); }), c.error);
        EXPECT_TRUE(client_.connected());
        // The connection is still in step: the next transaction starts with RSET and fails
        // in the same place, not on a reply meant for the earlier one.
        const int before = peer_->record().count("RSET\r\n");
        EXPECT_EQ(failureOf([&] { client_.send(message()); }), c.error);
        EXPECT_EQ(peer_->record().count("RSET\r\n"), before + 1);
        client_.disconnect();
    }
}

TEST_F(SmtpFaultTest, CommandsGoInTheirOrderWithBodyLinesDotStuffed) {
    startPeer(R"({})");
    client_.connect();
    MailMessage m;
    testmessages::address(m, "ann@example.com", "bob@example.org, carl@example.org");
    m.setCc({"dan@example.org"});
    m.setBcc({"eve@example.org"});
    m.setContentType("Multipart/Alternative");
    m.addTextPart("text/plain", ".\n.x\nplain\n..");
    client_.send(m);
    client_.disconnect();
    ASSERT_TRUE(recordEndsWith("QUIT\r\n"));
    const QByteArray record = peer_->record();
    EXPECT_TRUE(record.startsWith("EHLO "));
    EXPECT_TRUE(
        record.contains("\r\nRSET\r\nMAIL FROM:<ann@example.com>\r\nRCPT TO:<bob@example.org>\r\n"
                        "RCPT TO:<carl@example.org>\r\nRCPT TO:<dan@example.org>\r\n"
                        "RCPT TO:<eve@example.org>\r\nDATA\r\n"));
    EXPECT_TRUE(record.contains("\r\n..\r\n..x\r\nplain\r\n...\r\n"));
    EXPECT_TRUE(record.endsWith("\r\n.\r\nQUIT\r\n"));
    EXPECT_FALSE(record.contains("eve@example.org>\r\n\r\n"));
}

TEST_F(SmtpFaultTest, ServerThatGoesAwayFailsTheOperationAndIsNoticedByConnected) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {R"({"drop_in_data": 1000})", "closed the connection"},
        {R"({"close_at": "RCPT"})", "closed the connection"},
        {R"({"silent": "MAIL"})", "Read timed out."},
        {R"({"replies": {"MAIL": "LONG:16385"}})", "longer than 16384"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        startPeer(c.script);
        client_.connect();
        statuses_.clear();
        const std::string error = failureOf([&] { client_.send(message()); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(client_.connected());
        EXPECT_EQ(statuses_.last(), "Disconnected.");
        EXPECT_FALSE(client_.connected());
        client_.disconnect();  // nothing left to close
    }
}

// How far the message got decides what a failure means: a connection lost or a reply never
// read after the end of the message (the final "." or BDAT ... LAST) was written leaves the
// server perhaps holding it; before that, it cannot have it; only a reply refuses it. Replies
// out of turn (ahead of their command, or a second one after a success) end the message as a
// protocol error, never as sent.
TEST_F(SmtpFaultTest, AFailedSendSaysWhetherTheEndOfItsMessageWasWritten) {
    const QString pipelining = R"("EHLO": "250-peer\n250 PIPELINING")";
    const QString chunking = R"("EHLO": "250-peer\n250-PIPELINING\n250 CHUNKING")";
    const QString oneByOne = R"("EHLO": "250 peer")";
    struct Case {
        const char* name;
        QString script;
        SmtpError::Kind kind;
        bool endWritten;
        const char* error;
        // Far more than the socket buffers hold, so that the end is still to be written when
        // the server leaves.
        bool big = false;
    };
    const auto script = [](const QString& ehlo, const QString& rest = {}) {
        return QStringLiteral(R"({"replies": {%1}%2})").arg(ehlo, rest);
    };
    const Case cases[] = {
        {"dropped after RCPT", script(pipelining, R"(, "close_at": "DATA")"),
         SmtpError::Kind::ConnectionClosed, false, "closed the connection"},
        {"dropped at RCPT, one by one", script(oneByOne, R"(, "close_at": "RCPT")"),
         SmtpError::Kind::ConnectionClosed, false, "closed the connection"},
        {"dropped in the data", script(pipelining, R"(, "drop_in_data": 1000)"),
         SmtpError::Kind::ConnectionClosed, false, "closed the connection", true},
        {"dropped in the chunks", script(chunking, R"(, "close_at": "BDAT")"),
         SmtpError::Kind::ConnectionClosed, false, "closed the connection", true},
        {"dropped after the final dot", script(pipelining, R"(, "after_final": "close")"),
         SmtpError::Kind::ConnectionClosed, true, "closed the connection"},
        {"dropped after the final dot, one by one", script(oneByOne, R"(, "after_final": "close")"),
         SmtpError::Kind::ConnectionClosed, true, "closed the connection"},
        {"dropped after BDAT LAST", script(chunking, R"(, "after_final": "close")"),
         SmtpError::Kind::ConnectionClosed, true, "closed the connection"},
        {"silent after the final dot", script(pipelining, R"(, "after_final": "silent")"),
         SmtpError::Kind::TimedOut, true, "Read timed out."},
        {"silent after BDAT LAST", script(chunking, R"(, "after_final": "silent")"),
         SmtpError::Kind::TimedOut, true, "Read timed out."},
        {"silent at MAIL", script(pipelining, R"(, "silent": "MAIL")"), SmtpError::Kind::TimedOut,
         false, "Read timed out."},
        // Nothing read any more after the 354: the writes stand still and give up.
        {"stalled in the data", script(pipelining, R"(, "stall_at": "DATA")"),
         SmtpError::Kind::TimedOut, false, "Write timed out.", true},
        {"refused after the final dot", script(pipelining, R"(, "final": "554 5.7.1 No thanks")"),
         SmtpError::Kind::Reply, true, "5.7.1 No thanks"},
        {"250 ahead of the data", script(pipelining + R"(, "DATA": "354 Go\n250 Early\n554 No")"),
         SmtpError::Kind::Protocol, false, "out of turn, to no command of ours: 250 Early"},
        {"250 ahead of the data, one by one",
         script(oneByOne + R"(, "DATA": "354 Go\n250 Early\n554 No")"), SmtpError::Kind::Protocol,
         false, "250 Early"},
        {"a reply ahead of its command", script(oneByOne + R"(, "MAIL": "250 OK\n250 Extra")"),
         SmtpError::Kind::Protocol, false, "250 Extra"},
        {"more after the final 250", script(pipelining, R"(, "final": "250 Queued\n554 No")"),
         SmtpError::Kind::Protocol, true, "554 No"},
        {"more after the last chunk's 250", script(chunking, R"(, "final": "250 Queued\n554 No")"),
         SmtpError::Kind::Protocol, true, "554 No"},
    };
    MailMessage big;
    testmessages::address(big, "ann@example.com", "bob@example.org");
    big.addTextPart("text/plain", QString(1000, 'x').append('\n').repeated(16000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startPeer(c.script);
        client_.connect();
        try {
            client_.send(c.big ? big : message());
            ADD_FAILURE() << "sent";
        } catch (const SmtpError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
            EXPECT_EQ(e.endOfMessageWritten(), c.endWritten) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // A refusal keeps the stream in step; everything else releases the connection.
        EXPECT_EQ(client_.connected(), c.kind == SmtpError::Kind::Reply);
        client_.disconnect();
    }
}

TEST_F(SmtpFaultTest, ServerThatDropsATlsConnectionWhileWeWriteFailsOnlyTheSend) {
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    SmtpClient::addTrustedCaFile(pki.caCertificate);
    peer_ =
        std::make_unique<ScriptedPeer>(R"({"drop_in_data": 1000})", ScriptedPeer::Tls::Implicit);
    ASSERT_TRUE(peer_->start(&error)) << error.toStdString();
    client_.setHost("localhost");
    client_.setPort(peer_->port());
    client_.setUseTls(true);
    client_.connect();
    // Far more than the socket buffers hold, so that writing goes on after the server left.
    MailMessage big;
    testmessages::address(big, "ann@example.com", "bob@example.org");
    big.addTextPart("text/plain", QString(1000, 'x').append('\n').repeated(16000));
    const std::string failure = failureOf([&] { client_.send(big); });
    EXPECT_NE(failure.find("closed the connection"), std::string::npos) << failure;
    EXPECT_FALSE(client_.connected());
}

TEST_F(SmtpFaultTest, ReplyLinesUpToTheLimitAreRead) {
    startPeer(R"({"replies": {"EHLO": "250-peer\nLONG:16380\n250 AUTH LOGIN"}})");
    client_.connect();
    EXPECT_TRUE(client_.advertisedMechanisms().contains("LOGIN"));
    client_.send(message());
}

TEST_F(SmtpFaultTest, AuthMechanismsAreGatheredFromEveryAuthLine) {
    startPeer(
        R"({"replies": {"EHLO": "250-peer\n250-auth=login cram-md5\n250-AUTH PLAIN LOGIN\n250-AUTHX XOAUTH\n250 SIZE 100"}})");
    client_.connect();
    EXPECT_EQ(client_.advertisedMechanisms(), QStringList({"LOGIN", "CRAM-MD5", "PLAIN"}));
}

TEST_F(SmtpFaultTest, UnsafeMessageIsRefusedBeforeAnythingIsSent) {
    startPeer(R"({})");
    client_.connect();
    const QByteArray before = peer_->record();
    MailMessage m;
    testmessages::address(m, "ann@example.com", "bob@example.org");
    m.setSubject("Hi\r\n.\r\nMAIL FROM:<eve@example.net>");
    const std::string error = failureOf([&] { client_.send(m); });
    EXPECT_NE(error.find("line break"), std::string::npos) << error;
    EXPECT_TRUE(client_.connected());
    client_.send(message());  // the connection is untouched
    const QByteArray after = peer_->record().mid(before.size());
    EXPECT_EQ(after.count("MAIL FROM"), 1);
    EXPECT_FALSE(after.contains("eve@example.net"));
}

TEST_F(SmtpFaultTest, RefusedAndTimedOutConnectionAttemptsSayWhatToCheck) {
    client_.setHost("127.0.0.1");
    const int closed = testpeers::UnansweredListener::closedPort();
    client_.setPort(closed);
    EXPECT_EQ(failureOf([&] { client_.connect(); }),
              "Could not connect to 127.0.0.1 port " + std::to_string(closed) +
                  ": the connection was refused (is the server name and port right?)");

    testpeers::UnansweredListener listener;
    client_.setPort(listener.port());
    client_.setConnectTimeoutMs(1000);
    const std::string error = failureOf([&] { client_.connect(); });
    // The system's words for a time-out stay, after the error number: the time-out rule
    // looks for them.
    EXPECT_EQ(
        error,
        "Could not connect to 127.0.0.1 port " + std::to_string(listener.port()) +
            ": the server did not answer in time (is the port open in the firewall, and is the "
            "server name and port right?)\rSocket Error # 110\rConnection timed out.");
    EXPECT_FALSE(client_.connected());

    client_.setHost("no-such-host.invalid");
    client_.setPort(25);
    EXPECT_EQ(failureOf([&] { client_.connect(); })
                  .rfind("Could not connect to no-such-host.invalid port 25: "
                         "the server name 'no-such-host.invalid' could not be",
                         0),
              0u);
}

TEST_F(SmtpFaultTest, SecureConnectionToAPlainPortSaysSoAndWhatToChange) {
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    SmtpClient::addTrustedCaFile(pki.caCertificate);
    startPeer(R"({})");
    client_.setHost("localhost");
    client_.setUseTls(true);
    EXPECT_EQ(failureOf([&] { client_.connect(); }),
              "Could not connect securely to localhost port " + std::to_string(peer_->port()) +
                  ": the server does not speak TLS on this port, it answered in plain text (untick "
                  "\"This server "
                  "requires a secure connection\", or give the port where the server speaks TLS, "
                  "often 465)");
    EXPECT_FALSE(client_.connected());
}

// A server (or anyone on the path) that sends more after its "220" to STARTTLS has those bytes
// read as the first reply under TLS unless they are dropped when the handshake starts.
TEST_F(SmtpFaultTest, WhatCameInTheClearBeforeStartTlsIsNeverReadAsAReplyUnderTls) {
    QString error;
    const testpeers::TestPki& pki = testpeers::TestPki::get(&error);
    ASSERT_FALSE(pki.caCertificate.isEmpty()) << error.toStdString();
    SmtpClient::addTrustedCaFile(pki.caCertificate);
    peer_ = std::make_unique<ScriptedPeer>(
        R"({"starttls": true,
            "replies": {"EHLO": "250-peer\n250-STARTTLS\n250 AUTH LOGIN",
                        "STARTTLS": "220 Go ahead\n250-injected\n250 AUTH PLAIN"},
            "replies_after_tls": {"EHLO": "250-peer\n250-PIPELINING\n250 AUTH CRAM-MD5 LOGIN"}})",
        ScriptedPeer::Tls::StartTls);
    ASSERT_TRUE(peer_->start(&error)) << error.toStdString();
    client_.setHost("localhost");
    client_.setPort(peer_->port());
    client_.setReplyTimeoutMs(1500);
    client_.setAuthentication(net::SmtpAuthentication::Login);
    client_.setUsername("user");
    client_.setPassword("pass");
    client_.connect();
    EXPECT_TRUE(client_.encrypted());
    EXPECT_EQ(client_.advertisedMechanisms(), QStringList({"CRAM-MD5", "LOGIN"}));
    client_.send(message());
    EXPECT_TRUE(client_.authenticated());
    client_.disconnect();
}

// An address goes between the angle brackets of its command as it is: one that could end
// the address early, add parameters or name a second mailbox is refused before anything is
// written, and the connection stays usable.
TEST_F(SmtpFaultTest, AddressThatCouldChangeItsCommandIsRefusedBeforeAnythingIsSent) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
    };
    const Case cases[] = {
        {"ann@example.com", "m5@example.org> NOTIFY=SUCCESS",
         "a recipient's address 'm5@example.org> NOTIFY=SUCCESS' holds '>'"},
        {"ann@example.com", "m5@example.org NOTIFY=SUCCESS",
         "a recipient's address 'm5@example.org NOTIFY=SUCCESS' holds a blank"},
        {"ann@example.com", "<m5@example.org NOTIFY=SUCCESS>",
         "a recipient's address 'm5@example.org NOTIFY=SUCCESS' holds a blank"},
        {"ann@example.com> BODY=8BITMIME", "bob@example.org",
         "the sender's address 'ann@example.com> BODY=8BITMIME' holds '>'"},
        {"ann@example.com\tSIZE=1", "bob@example.org",
         "the sender's address 'ann@example.com\tSIZE=1' holds a control character"},
        {"ann@exa<mple.com", "bob@example.org",
         "the sender's address 'ann@exa<mple.com' holds '<'"},
        {"ann@example.com", "bob@example.org\u0085RSET",
         "a recipient's address 'bob@example.org\u0085RSET' holds a control character"},
    };
    startPeer(R"({})");
    client_.connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        const QByteArray before = peer_->record();
        MailMessage m;
        testmessages::address(m, QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        EXPECT_EQ(failureOf([&] { client_.send(m); }),
                  std::string("The message was not sent: ") + c.error);
        EXPECT_EQ(peer_->record(), before);
    }
    client_.send(message());
    EXPECT_EQ(peer_->record().count("MAIL FROM"), 1);
}

// Each turn is one round trip: the verbs the server answered at once, for two messages.
TEST_F(SmtpFaultTest, PipeliningAndChunkingSendEachMessageInFewerRoundTrips) {
    struct Case {
        const char* extensions;
        QStringList turnsPerMessage;
        const char* dataStart;  // how the message text goes on the wire
    };
    const Case cases[] = {
        {"250-PIPELINING\\n250 CHUNKING",
         {"RSET MAIL RCPT BDAT"},
         "RCPT TO:<bob@example.org>\r\nBDAT "},
        {"250 PIPELINING", {"RSET MAIL RCPT DATA", "."}, "RCPT TO:<bob@example.org>\r\nDATA\r\n"},
        {"250 CHUNKING", {"RSET", "MAIL", "RCPT", "BDAT"}, "RCPT TO:<bob@example.org>\r\nBDAT "},
        {"250 8BITMIME",
         {"RSET", "MAIL", "RCPT", "DATA", "."},
         "RCPT TO:<bob@example.org>\r\nDATA\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        startPeer(QStringLiteral(R"({"replies": {"EHLO": "250-peer\n%1"}})").arg(c.extensions));
        client_.connect();
        MailMessage m;
        testmessages::address(m, "ann@example.com", "bob@example.org");
        m.addTextPart("text/plain", ".\n.x\nplain");
        client_.send(m);
        client_.send(m);
        client_.disconnect();
        ASSERT_TRUE(recordEndsWith("QUIT\r\n"));
        EXPECT_EQ(turnsUntilQuit(), QStringList({"greeting", "EHLO"}) + c.turnsPerMessage +
                                        c.turnsPerMessage + QStringList({"QUIT"}));
        const QByteArray record = peer_->record();
        EXPECT_EQ(record.count(c.dataStart), 2);
        // BDAT carries the text as it is; DATA dot-stuffs it.
        const bool chunked = QByteArray(c.dataStart).contains("BDAT");
        EXPECT_EQ(record.count(chunked ? "\r\n.\r\n.x\r\nplain\r\n" : "\r\n..\r\n..x\r\nplain\r\n"),
                  2);
        EXPECT_EQ(record.contains("\r\n.\r\nQUIT"), !chunked);
    }
}

}  // namespace
