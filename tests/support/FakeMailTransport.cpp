#include "FakeMailTransport.h"

#include "platform/net/SmtpError.h"

#include <stdexcept>

namespace testsupport {

namespace {

[[noreturn]] void fail(const QString& message) { throw std::runtime_error(message.toStdString()); }

}  // namespace

void FakeMailTransport::SetUpSmtpSession(const QString& host, const QString& authenticationType,
                                         bool secure, const QString& port, const QString& username,
                                         const QString&) {
    calls.append(QStringLiteral("SetUpSmtpSession %1 %2 %3 %4 %5")
                     .arg(host, authenticationType,
                          secure ? QStringLiteral("secure") : QStringLiteral("plain"), port,
                          username));
    if (!setUpFailure.isEmpty()) fail(setUpFailure);
}

void FakeMailTransport::Connect() {
    calls.append(QStringLiteral("Connect"));
    const QString failure = connectFailures.isEmpty() ? QString() : connectFailures.takeFirst();
    if (!failure.isEmpty() && connectFailureErrno != 0)
        throw net::SmtpError::fromSystem(net::SmtpError::Kind::Network, connectFailureErrno,
                                         failure.toStdString());
    if (!failure.isEmpty()) fail(failure);
    connected_ = true;
    if (onStatus) onStatus(QStringLiteral("Connected."));
}

bool FakeMailTransport::Connected() {
    if (connected_ && drops > 0) {
        --drops;
        connected_ = false;
    }
    return connected_;
}

void FakeMailTransport::Disconnect() {
    calls.append(QStringLiteral("Disconnect"));
    connected_ = false;
}

void FakeMailTransport::ClearMessage() { recipients_.clear(); }
void FakeMailTransport::SetContentType(const QString&) {}
void FakeMailTransport::SetSubject(const QString&) {}
void FakeMailTransport::SetSender(const QString&, const QString&) {}
void FakeMailTransport::SetReplyTo(const QString& address, const QString&) {
    if (!address.isEmpty()) calls.append(QStringLiteral("SetReplyTo ") + address);
}
void FakeMailTransport::RemoveParts() {}
void FakeMailTransport::AddAttachment(const QString&) {}
void FakeMailTransport::AddTextPart(const QString&, const QString&) {}
void FakeMailTransport::AddFormattedPart(const QString&, const QString&,
                                         const std::vector<net::InlinePicture>&) {}

void FakeMailTransport::SetRecipients(const QString& addresses) {
    calls.append(QStringLiteral("SetRecipients ") + addresses);
    recipients_ = addresses;
}

void FakeMailTransport::Send() {
    calls.append(QStringLiteral("Send ") + recipients_);
    if (!connected_) fail(QStringLiteral("Not connected."));
    if (refusedRecipients.contains(recipients_)) fail(refusalText);
    sent.append(recipients_);
}

}  // namespace testsupport
