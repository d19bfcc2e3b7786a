#pragma once

#include <chrono>
#include <functional>

namespace testsupport {

// Asks `condition` every 10 ms until it holds or `limit` has passed; answers whether it
// held. While waiting, the Qt events of this thread are served when an application object
// exists, so that a peer driven by this process's own event loop can make progress.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

}  // namespace testsupport
