#include "mail/SmtpMailTransport.h"

#include "common/ShownText.h"
#include "platform/net/RecipientText.h"
#include "platform/net/SmtpError.h"

namespace mail {

SmtpMailTransport::SmtpMailTransport() {
    // The handler is looked up at each event, so that onStatus may be set at any time.
    session_.setOnStatus([this](const QString& text) {
        if (onStatus) onStatus(text);
    });
}

void SmtpMailTransport::SetUpSmtpSession(const QString& host, const QString& authenticationType,
                                         bool secure, const QString& port, const QString& username,
                                         const QString& password) {
    session_.SetUpSmtpSession(host, authenticationType, secure, port, username, password);
}

void SmtpMailTransport::Connect() { session_.Connect(); }
bool SmtpMailTransport::Connected() { return session_.Connected(); }
void SmtpMailTransport::Disconnect() { session_.Disconnect(); }

void SmtpMailTransport::ClearMessage() {
    message_.clear();
    recipientFault_.clear();
}
void SmtpMailTransport::SetContentType(const QString& contentType) {
    message_.setContentType(contentType);
}
void SmtpMailTransport::SetSubject(const QString& subject) { message_.setSubject(subject); }
void SmtpMailTransport::SetSender(const QString& address, const QString& name) {
    message_.setFromAddress(address);
    message_.setFromName(name);
}
void SmtpMailTransport::SetReplyTo(const QString& address, const QString& name) {
    message_.setReplyTo(address, name);
}
void SmtpMailTransport::RemoveParts() { message_.removeAllParts(); }
void SmtpMailTransport::AddAttachment(const QString& path) { message_.addAttachment(path); }
void SmtpMailTransport::AddTextPart(const QString& contentType, const QString& body) {
    message_.addTextPart(contentType, body);
}
void SmtpMailTransport::AddFormattedPart(const QString& plainText, const QString& html,
                                         const std::vector<net::InlinePicture>& pictures) {
    message_.addFormattedPart(plainText, html, pictures);
}
// Each client gets a message of its own: a text that names several mailboxes (or none) is
// not mailed to all of them but refused when the message is sent.
void SmtpMailTransport::SetRecipients(const QString& addresses) {
    const QString address = net::singleAddressInRecipientText(addresses, recipientFault_);
    message_.setRecipients(address);
    if (!address.isEmpty()) recipientFault_.clear();
}

void SmtpMailTransport::SetMessageId(const QString& id) { message_.setMessageId(id); }

void SmtpMailTransport::Send() {
    if (!recipientFault_.isEmpty()) {
        throw net::SmtpError(net::SmtpError::Kind::Message,
                             keptText(kMessageNotSent, {recipientFault_}).toStdString());
    }
    try {
        session_.Send(message_);
    } catch (const net::SmtpError& e) {
        // A refusal and a message that cannot go out pass as they are; anything else ended
        // the exchange, and how far the message got says whether the server may hold it.
        if (e.kind() == net::SmtpError::Kind::Reply || e.kind() == net::SmtpError::Kind::Message)
            throw;
        throw SendFailure(
            e.endOfMessageWritten() ? SendFailureKind::MaybeDelivered : SendFailureKind::NotSent,
            e.what());
    }
}
QString SmtpMailTransport::LastReply() const { return session_.client().lastReply(); }
QString SmtpMailTransport::LastMessageId() const { return session_.client().lastMessageId(); }
void SmtpMailTransport::Interrupt() { session_.client().interrupt(); }

}  // namespace mail
