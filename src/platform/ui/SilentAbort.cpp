#include "platform/ui/SilentAbort.h"

#include <cstring>

namespace ui {

bool isSilentAbort(const std::exception& e) {
    // Exact comparison, letter case included: any other text is a real error.
    return std::strcmp(e.what(), kSilentAbortMessage) == 0;
}

}  // namespace ui
