#pragma once

#include "platform/net/MailMessage.h"

#include <QString>
#include <functional>
#include <stdexcept>
#include <string>

namespace mail {

// An operation that was still waiting on the server when the run was stopped and was
// given up: whatever it was sending may or may not have arrived, unless the transport said
// that the end of the message had not been written.
inline constexpr const char* kGivenUpAfterStop =
    QT_TRANSLATE_NOOP("mail", "The operation was given up after Stop.");
struct TransportAbandoned : std::runtime_error {
    explicit TransportAbandoned(bool mayHaveArrived = true)
        : std::runtime_error(kGivenUpAfterStop), mayHaveArrived(mayHaveArrived) {}
    bool mayHaveArrived;
};

// How far a message got when its Send failed.
enum class SendFailureKind {
    Refused,         // the server's reply refused it: it was not taken
    NotSent,         // the attempt ended before the end of the message (the final "." or
                     // BDAT LAST) was written: the server cannot have taken it
    MaybeDelivered,  // the end of the message was written and no reply was read (connection
                     // lost, time-out): the server may hold the whole message
};

// A Send that ended without the server taking the message, with how far it got. A refusal
// may instead arrive as a net::SmtpError of kind Reply (which carries the code); every
// other failure of Send that is not a SendFailure is a fault of the message itself, found
// before anything was written.
struct SendFailure : std::runtime_error {
    SendFailure(SendFailureKind kind, const std::string& what)
        : std::runtime_error(what), kind(kind) {}
    SendFailureKind kind;
};

// What the send run needs of a window's SMTP client and its one message object, by the
// names the windows use. An implementation over the network layer lives beside it; the
// run itself knows nothing of sockets or MIME.
//
// Every operation reports failure by throwing an exception derived from std::exception
// whose what() is UTF-8 text for the operator; a server's refusal is a net::SmtpError of
// kind Reply that carries the reply code.
class MailTransport {
public:
    virtual ~MailTransport() = default;

    // The client's six settings; fails with "'<port>' is not a valid integer value for the
    // Port setting" when the port text is not a whole number, before anything is connected.
    virtual void SetUpSmtpSession(const QString& host, const QString& authenticationType,
                                  bool secure, const QString& port, const QString& username,
                                  const QString& password) = 0;
    virtual void Connect() = 0;
    virtual bool Connected() = 0;
    virtual void Disconnect() = 0;

    // The message object.
    virtual void ClearMessage() = 0;
    virtual void SetContentType(const QString& contentType) = 0;
    virtual void SetSubject(const QString& subject) = 0;
    virtual void SetSender(const QString& address, const QString& name) = 0;
    // Where replies go; an empty address: to the sender (no Reply-To header).
    virtual void SetReplyTo(const QString& address, const QString& name) = 0;
    virtual void RemoveParts() = 0;
    virtual void AddAttachment(const QString& path) = 0;  // the file is read when sent
    virtual void AddTextPart(const QString& contentType, const QString& body) = 0;
    // A formatted body: the plain text and the HTML as alternatives, the HTML's pictures with
    // it (see net::MailMessage::addFormattedPart); the picture files are read when sent.
    virtual void AddFormattedPart(const QString& plainText, const QString& html,
                                  const std::vector<net::InlinePicture>& pictures) = 0;
    // Replaces the To list; a text that does not name exactly one mailbox makes the next
    // Send fail with the reason, before anything is written.
    virtual void SetRecipients(const QString& addresses) = 0;
    // The Message-ID the next Send puts on the message, without angle brackets.
    virtual void SetMessageId(const QString& id) = 0;

    // One mail transaction with the message as it stands.
    virtual void Send() = 0;
    // After a Send that succeeded: the server's final reply and the Message-ID sent.
    virtual QString LastReply() const = 0;
    virtual QString LastMessageId() const = 0;
    // Callable from another thread: makes an operation that waits on the server fail now.
    virtual void Interrupt() = 0;

    // The client's status events (status text), raised from inside Connect, Send,
    // Connected and Disconnect.
    std::function<void(const QString&)> onStatus;
};

}  // namespace mail
