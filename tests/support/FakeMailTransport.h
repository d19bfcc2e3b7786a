#pragma once

#include "mail/MailTransport.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace testsupport {

// A MailTransport without a network: it keeps the message as set, writes every call into
// `calls` in order, and fails where a test tells it to, with the texts given. Send succeeds
// unless the current recipient is listed in `refusedRecipients`.
class FakeMailTransport : public mail::MailTransport {
public:
    // What to fail, and with which message (the failure's what()).
    QString setUpFailure;         // SetUpSmtpSession throws it when not empty
    QStringList connectFailures;  // each Connect takes the next one and throws it; "" succeeds
    // The system's error number the Connect failures carry, as the network layer's do
    // (ETIMEDOUT: the attempt timed out); 0: plain errors without a kind.
    int connectFailureErrno = 0;
    QSet<QString> refusedRecipients;
    QString refusalText = QStringLiteral("550 mailbox unavailable");
    // How many times the line drops: while connected, that many calls of Connected() find
    // the line gone, one drop each.
    int drops = 0;

    // Every call, e.g. "Connect", "SetRecipients a@x", "Send a@x".
    QStringList calls;
    // The recipients of the messages sent, in order.
    QStringList sent;

    void SetUpSmtpSession(const QString& host, const QString& authenticationType, bool secure,
                          const QString& port, const QString& username,
                          const QString& password) override;
    void Connect() override;
    bool Connected() override;
    void Disconnect() override;

    void ClearMessage() override;
    void SetContentType(const QString& contentType) override;
    void SetSubject(const QString& subject) override;
    void SetSender(const QString& address, const QString& name) override;
    void SetReplyTo(const QString& address, const QString& name) override;
    void RemoveParts() override;
    void AddAttachment(const QString& path) override;
    void AddTextPart(const QString& contentType, const QString& body) override;
    void AddFormattedPart(const QString& plainText, const QString& html,
                          const std::vector<net::InlinePicture>& pictures) override;
    void SetRecipients(const QString& addresses) override;
    // Not written into `calls`: the IDs differ from run to run.
    void SetMessageId(const QString&) override {}

    void Send() override;
    QString LastReply() const override { return QStringLiteral("250 OK"); }
    QString LastMessageId() const override { return recipients_ + QStringLiteral("@fake"); }
    void Interrupt() override { calls.append(QStringLiteral("Interrupt")); }

private:
    bool connected_ = false;
    QString recipients_;
};

}  // namespace testsupport
