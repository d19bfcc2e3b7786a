/*
 * Reads reply lines one at a time and joins the texts of a collected reply for display.
 */
#include "platform/net/SmtpReply.h"

namespace net {

std::string SmtpReply::text() const {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out.push_back('\r');
        out += lines[i];
    }
    return out;
}

bool parseReplyLine(const std::string& line, int& code, std::string& text, bool& last) {
    if (line.size() < 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9') return false;
    }
    code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    if (line.size() == 3) {
        last = true;
        text.clear();
        return true;
    }
    if (line[3] != '-' && line[3] != ' ') return false;
    // A hyphen announces further lines, a blank the final one: "250-SIZE" gives code 250, text
    // "SIZE" and last false.
    last = line[3] == ' ';
    text = line.substr(4);
    return true;
}

}  // namespace net
