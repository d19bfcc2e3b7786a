/*
 * Reads the host name into a zeroed buffer whose last byte stays NUL, with a fixed fallback.
 */
#include "platform/net/LocalHostName.h"

#include <unistd.h>
#include <climits>

namespace net {

std::string localHostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

}  // namespace net
