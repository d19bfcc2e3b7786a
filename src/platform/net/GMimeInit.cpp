#include "platform/net/GObjectRef.h"

#include "platform/net/GMime.h"
#include <mutex>

namespace net {

void ensureGMimeInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

}  // namespace net
