#include "SignInFixture.h"

#include "mail/SmtpSession.h"
#include "platform/net/MailMessage.h"

namespace oauthtest {

void SignInTest::SetUp() {
    const QString missing = keyringMissing();
    if (!missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
}

void SignInTest::startPeers(OAuthPeers::Trust trust) {
    QString error;
    ASSERT_TRUE(peers_.start(&error, trust)) << error.toStdString();
    smtp_ = peers_.smtp.get();
    identity_ = peers_.identity.get();
    started_ = true;
}

void SignInTest::sendOne(const QString& type, const QString& account, QStringList* status) {
    mail::SmtpSession session;
    if (status) session.setOnStatus([status](const QString& line) { *status << line; });
    session.SetUpSmtpSession("localhost", type, true, QString::number(smtp_->port()), account, "");
    session.Connect();
    net::MailMessage message;
    message.setFromAddress(account);
    message.setRecipients("ann@example.org");
    message.setSubject("Token test");
    session.Send(message);
    session.Disconnect();
}

QString keyringName(mail::OAuthProvider provider) {
    return provider == mail::OAuthProvider::Microsoft ? "microsoft365" : "google";
}

}  // namespace oauthtest
