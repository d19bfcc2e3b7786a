/*
 * Runs g_mime_init once per process, even when several threads call together.
 */
#include "platform/net/GObjectRef.h"

#include <mutex>
#include "platform/net/GMime.h"

namespace net {

void ensureGMimeInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace net
