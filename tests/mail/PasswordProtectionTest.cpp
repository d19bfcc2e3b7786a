// The session's password policy as the person keeps it: the consent in the user's settings
// file and the servers that offered STARTTLS in the user's state folder, read by every new
// set-up. Inside a network namespace of the test's own, the peers listen on an address that is
// not a loopback address, as a server elsewhere would.
#include "NetworkNamespace.h"
#include "SmtpPeers.h"
#include "TestPki.h"
#include "mail/PasswordProtection.h"
#include "mail/SmtpSession.h"
#include "platform/net/MailMessage.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QSettings>

namespace {

using testpeers::AiosmtpdPeer;

const QString kOutside = QString::fromLatin1(testpeers::kOutsideAddress);

class PasswordProtection : public ::testing::Test {
protected:
    void SetUp() override {
        QString why;
        if (!testpeers::enterOwnNetworkNamespace(&why))
            GTEST_SKIP() << "no network namespace: " << why.toStdString();
        ASSERT_TRUE(testpeers::addOutsideAddress(&why)) << why.toStdString();
        const testpeers::TestPki& pki = testpeers::TestPki::get(&why);
        ASSERT_FALSE(pki.caCertificate.isEmpty()) << why.toStdString();
        net::SmtpClient::addTrustedCaFile(pki.caCertificate);
    }

    std::unique_ptr<AiosmtpdPeer> startPeer(AiosmtpdPeer::Tls tls, int port = 0) {
        auto peer = std::make_unique<AiosmtpdPeer>(tls);
        peer->listenAt(kOutside, port);
        QString error;
        EXPECT_TRUE(peer->start(&error)) << error.toStdString();
        return peer;
    }

    // One message through a session set up as the windows set it up: the failure's text, or
    // empty when it was sent.
    static std::string sendOne(mail::SmtpSession& session, int port) {
        session.SetUpSmtpSession(kOutside, "Simple Login", false, QString::number(port),
                                 AiosmtpdPeer::kUser, AiosmtpdPeer::kPassword);
        try {
            session.Connect();
            net::MailMessage m;
            m.setFromAddress("sender@example.com");
            m.setRecipients("ann@example.org");
            m.setSubject("Hello");
            session.Send(m);
            session.Disconnect();
            return {};
        } catch (const std::exception& e) {
            return e.what();
        }
    }

    static QString userSettingsFile() {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, "Tessaly", "Tessaly")
            .fileName();
    }
};

TEST_F(PasswordProtection, ConsentIsThePersonsOwnOffUntilGivenAndReadAtEverySetUp) {
    const auto peer = startPeer(AiosmtpdPeer::Tls::None);
    EXPECT_FALSE(mail::passwordWithoutEncryptionAllowed());
    mail::SmtpSession session;
    const std::string refusal = sendOne(session, peer->port());
    EXPECT_NE(refusal.find("The password was not sent"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("tick \"Allow the password without encryption\" in the Setup window"),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find(userSettingsFile().toStdString()), std::string::npos) << refusal;
    EXPECT_TRUE(peer->authAttempts().isEmpty());

    mail::setPasswordWithoutEncryptionAllowed(true);
    QFile file(userSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("[Mail]\nAllowPasswordWithoutEncryption=true"));
    EXPECT_EQ(sendOne(session, peer->port()), "");
    EXPECT_EQ(peer->authAttempts().size(), 1);
    EXPECT_EQ(peer->messageFiles().size(), 1);

    mail::setPasswordWithoutEncryptionAllowed(false);
    EXPECT_NE(sendOne(session, peer->port()), "");
    EXPECT_EQ(peer->authAttempts().size(), 1);
}

// Remembered in the state folder, so that a later session (a later run of the program) knows
// the server offered STARTTLS; the refusal names the file to change if the server really
// changed.
TEST_F(PasswordProtection, AServerRememberedForStartTlsIsRefusedWithoutItInALaterSession) {
    mail::setPasswordWithoutEncryptionAllowed(true);
    int port = 0;
    {
        const auto secure = startPeer(AiosmtpdPeer::Tls::StartTls);
        port = secure->port();
        mail::SmtpSession session;
        EXPECT_EQ(sendOne(session, port), "");
    }
    QFile remembered(mail::startTlsServersPath());
    ASSERT_TRUE(remembered.open(QIODevice::ReadOnly));
    EXPECT_EQ(remembered.readAll(), (kOutside + ":" + QString::number(port) + "\n").toUtf8());
    EXPECT_EQ(remembered.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    const auto stripped = startPeer(AiosmtpdPeer::Tls::None, port);
    mail::SmtpSession later;
    const std::string refusal = sendOne(later, port);
    EXPECT_NE(refusal.find("no longer does"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(mail::startTlsServersPath().toStdString()), std::string::npos)
        << refusal;
    EXPECT_TRUE(stripped->authAttempts().isEmpty());
}

}  // namespace
