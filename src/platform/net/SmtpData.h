#pragma once

#include <string>
#include <string_view>

namespace net {

// The DATA section for a message text with LF (or CR LF) line ends: every line ended with
// CR LF, a line that begins with "." sent with one more "." in front, and the closing ".".
std::string smtpDataFromText(std::string_view text);

}  // namespace net
