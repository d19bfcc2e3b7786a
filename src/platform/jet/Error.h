#pragma once

#include <stdexcept>
#include <string>

namespace jet {

// Every failure of the Jet engine. The message names the file and the reason, e.g.
// "/home/a/clients.mdb: not an Access database (bad signature on page 0)". UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
    Error(const std::string& path, const std::string& reason)
        : std::runtime_error(path + ": " + reason) {}
};

}  // namespace jet
