#pragma once

#include <string>
#include <string_view>

namespace net {

// Appends `text` (lines ended by LF or CR LF; the last line may lack its end) to `out` with
// every line ended by CR LF. With `dotStuff`, a line that begins with "." gets one more "."
// in front, as the DATA section requires.
void appendCrLfLines(std::string& out, std::string_view text, bool dotStuff);

// The DATA section for a message text: its lines ended by CR LF and dot-stuffed, then the
// closing ".".
std::string smtpDataFromText(std::string_view text);

}  // namespace net
