#pragma once

#include <stdexcept>
#include <string>

namespace net {

// Every failure of the SMTP client. what() is UTF-8 text meant for the operator; it never
// holds the password.
class SmtpError : public std::runtime_error {
public:
    enum class Kind {
        Network,           // resolving, connecting, reading or writing failed
        Tls,               // handshake or certificate verification failed
        ConnectionClosed,  // the server closed the connection
        Reply,             // the server answered with an unexpected code; what() is its text
        Message,           // the message cannot be sent as it stands; nothing was sent
    };

    SmtpError(Kind kind, const std::string& message, int replyCode = 0)
        : std::runtime_error(message), kind_(kind), replyCode_(replyCode) {}
    Kind kind() const { return kind_; }
    // The server's three-digit code for a Reply failure; 0 for every other kind.
    int replyCode() const { return replyCode_; }

private:
    Kind kind_;
    int replyCode_;
};

// The server refused the sign-in itself (the reply to AUTH, after the one renewed token of an
// OAuth sign-in): a Reply failure that no other message on this account can escape either.
struct AuthenticationRefused : SmtpError {
    AuthenticationRefused(const std::string& message, int replyCode)
        : SmtpError(Kind::Reply, message, replyCode) {}
};

}  // namespace net
