#include "platform/net/SmtpData.h"

#include <cstring>

namespace net {

std::string smtpDataFromText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32 + 8);
    std::size_t start = 0;
    while (start < text.size()) {
        const void* found = std::memchr(text.data() + start, '\n', text.size() - start);
        const std::size_t lf = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
                                     : text.size();
        std::size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        if (text[start] == '.') out.push_back('.');
        out.append(text.data() + start, end - start);
        out.append("\r\n", 2);
        start = lf + 1;
    }
    out.append(".\r\n", 3);
    return out;
}

}  // namespace net
