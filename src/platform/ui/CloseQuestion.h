#pragma once

#include "platform/ui/Application.h"

namespace ui {

// A window whose closing asks a question first (save the pending change?). The question is
// asked once per attempt to close: a close that the handler itself sets off while it runs
// goes through unasked, and once the handler has let the window close it is never asked again.
class CloseQuestion {
public:
    // Runs `formClose` as an event (an error in it is shown and lets the window close) and
    // answers whether the window may close; false keeps it open for another attempt.
    template <typename FormClose>
    bool mayClose(FormClose&& formClose) {
        if (asked_) return true;
        asked_ = true;
        bool may = true;
        runAsEvent([&] { may = formClose(); });
        if (!may) asked_ = false;
        return may;
    }

private:
    bool asked_ = false;
};

}  // namespace ui
