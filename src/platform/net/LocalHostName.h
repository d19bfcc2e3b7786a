#pragma once

#include <string>

namespace net {

// This machine's host name as the system reports it, "localhost" when it reports none.
// Sent with EHLO and HELO and used in Message-ID.
std::string localHostName();

}  // namespace net
