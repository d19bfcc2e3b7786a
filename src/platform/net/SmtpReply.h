#pragma once

#include <string>
#include <vector>

namespace net {

// One server reply: its three-digit code and the text of each of its lines after the code.
struct SmtpReply {
    int code = 0;
    std::vector<std::string> lines;

    // The lines' texts joined with a carriage return: the message of a refused step.
    std::string text() const;
};

// Splits "250-text" / "250 text" / "250"; false when the line does not start with a code.
// `last` tells whether this line ends the reply.
bool parseReplyLine(const std::string& line, int& code, std::string& text, bool& last);

}  // namespace net
