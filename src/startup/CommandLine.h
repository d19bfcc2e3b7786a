#pragma once

#include <optional>
#include <ostream>

// The program's few command-line options, answered before any window or display is needed:
// --help (-h) prints the usage, --version the version, both on `out` with status 0; any
// other option is refused on `err` with status 2. Other arguments are ignored, as they
// always were. Returns the exit status when the command line was answered, nothing when
// the program is to start.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv, std::ostream& out,
                                     std::ostream& err);
