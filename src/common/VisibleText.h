#pragma once

#include <QString>

#include <string>
#include <string_view>

// `text` with every control character (C0, DEL, C1) written as \xNN, so that nothing a
// server, a database or a list holds can move the cursor, retitle the terminal or hide a
// line when a command-line tool prints it. With `keepLineBreaks`, CR LF, CR and LF become
// line feeds instead.
QString VisibleText(const QString& text, bool keepLineBreaks = false);

// The same for UTF-8 text; bytes that are not UTF-8 are shown as U+FFFD.
std::string VisibleText(std::string_view utf8, bool keepLineBreaks = false);
