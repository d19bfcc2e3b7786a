#pragma once

#include <stdexcept>

namespace ui {

// The message of the silent abort: a validation that has shown its own message raises it
// to stop a save; the save handlers and the uncaught-error display stay quiet about it.
inline constexpr const char* kSilentAbortMessage = "Operation aborted";

class SilentAbort : public std::runtime_error {
public:
    SilentAbort() : std::runtime_error(kSilentAbortMessage) {}
};

// True when `e` is the silent abort: its message is exactly "Operation aborted".
bool isSilentAbort(const std::exception& e);

}  // namespace ui
