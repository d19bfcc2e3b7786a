#pragma once

#include <stdexcept>
#include <string>

namespace net {

// Every failure of the SMTP client. what() is UTF-8 text meant for the operator; it never
// holds the password. Code decides on kind(), replyCode(), systemError() and
// endOfMessageWritten(), never on the text, whose system words follow the locale.
class SmtpError : public std::runtime_error {
public:
    enum class Kind {
        Network,           // resolving, connecting, reading or writing failed
        Tls,               // handshake or certificate verification failed
        ConnectionClosed,  // the server closed the connection
        Reply,             // the server answered with an unexpected code; what() is its text
        Message,           // the message cannot be sent as it stands; nothing was sent
        Protocol,          // the server's replies broke the protocol's form or order
        TimedOut,          // no reply, or no byte written, within our own time limit
    };

    SmtpError(Kind kind, const std::string& message, int replyCode = 0)
        : std::runtime_error(message), kind_(kind), replyCode_(replyCode) {}
    // A failed system call: `error` is its error number (errno).
    static SmtpError fromSystem(Kind kind, int error, const std::string& message) {
        SmtpError e(kind, message);
        e.systemError_ = error;
        return e;
    }

    Kind kind() const { return kind_; }
    // The server's three-digit code for a Reply failure; 0 for every other kind.
    int replyCode() const { return replyCode_; }
    // The system's error number behind a failed socket call (ETIMEDOUT: the connection timed
    // out); 0 when the failure did not come from the system.
    int systemError() const { return systemError_; }

    // For a failed send: whether the end of the message (the final "." or BDAT ... LAST) had
    // been written. Then a failure that is not a refusal leaves it unknown whether the server
    // took the message; before that, the server cannot have taken it.
    bool endOfMessageWritten() const { return endOfMessageWritten_; }
    void setEndOfMessageWritten(bool written) { endOfMessageWritten_ = written; }

private:
    Kind kind_;
    int replyCode_;
    int systemError_ = 0;
    bool endOfMessageWritten_ = false;
};

// The server refused the sign-in itself (the reply to AUTH, after the one renewed token of an
// OAuth sign-in): a Reply failure that no other message on this account can escape either.
struct AuthenticationRefused : SmtpError {
    AuthenticationRefused(const std::string& message, int replyCode)
        : SmtpError(Kind::Reply, message, replyCode) {}
};

}  // namespace net
