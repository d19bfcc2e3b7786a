#pragma once

#include "mail/MailTransport.h"
#include "mail/SmtpSession.h"
#include "platform/net/MailMessage.h"

namespace mail {

// A message whose recipient text names no single mailbox: "The message was not sent: WHY.".
inline constexpr const char* kMessageNotSent =
    QT_TRANSLATE_NOOP("mail", "The message was not sent: %1.");

// The send run's transport over a real SMTP session and MIME message: the window's `SMTP`
// client and its `MailMessage`.
class SmtpMailTransport : public MailTransport {
public:
    SmtpMailTransport();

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
    // The text must name exactly one mailbox; otherwise the next Send() fails with the reason
    // before anything is written.
    void SetRecipients(const QString& addresses) override;
    void SetMessageId(const QString& id) override;
    // A refusal passes as the client's net::SmtpError of kind Reply, a message that cannot go
    // out as kind Message; a lost connection, a time-out or replies out of order become a
    // SendFailure that says whether the end of the message had been written.
    void Send() override;
    QString LastReply() const override;
    QString LastMessageId() const override;
    void Interrupt() override;

    mail::SmtpSession& session() { return session_; }
    const net::MailMessage& message() const { return message_; }

private:
    mail::SmtpSession session_;
    net::MailMessage message_;
    QString recipientFault_;  // why the last recipient text names no single mailbox
};

}  // namespace mail
