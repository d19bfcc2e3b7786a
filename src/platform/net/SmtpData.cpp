/*
 * Turns message text into SMTP DATA bytes in one pass, cutting at each LF and copying the lines
 * between.
 */
#include "platform/net/SmtpData.h"

#include <cstring>

namespace net {

void appendCrLfLines(std::string& out, std::string_view text, bool dotStuff) {
    out.reserve(out.size() + text.size() + text.size() / 32 + 8);
    std::size_t start = 0;
    while (start < text.size()) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t lf =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                  : text.size();
        std::size_t end = lf;
        // The CR goes here because CR LF is appended to each line below, so ".a\r\nb" becomes
        // "..a\r\nb\r\n" when dot-stuffed.
        if (end > start && text[end - 1] == '\r') --end;
        if (dotStuff && text[start] == '.') out.push_back('.');
        out.append(text.data() + start, end - start);
        out.append("\r\n", 2);
        start = lf + 1;
    }
}

std::string smtpDataFromText(std::string_view text) {
    std::string out;
    appendCrLfLines(out, text, true);
    out.append(".\r\n", 3);
    return out;
}

}  // namespace net
