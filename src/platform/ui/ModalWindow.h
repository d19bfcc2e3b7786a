#pragma once

#include <QDialog>
#include <memory>
#include <utility>

namespace ui {

// Opens a window modally the one way every window of the program is opened: `make`
// creates it, `reference` (the window's process-wide reference) points to it while it is
// open, `onAccepted` reads its result when it closed accepted, and the window is released.
// An error that reaches this routine, in practice one raised while the window is created,
// is swallowed without a message; errors of the window's own handlers are the event loop's
// (see Application). `reference` is cleared in every case.
template <typename Window, typename Make, typename OnAccepted>
void showModal(Window*& reference, Make&& make, OnAccepted&& onAccepted) {
    try {
        const std::unique_ptr<Window> window = make();
        reference = window.get();
        if (window->exec() == QDialog::Accepted) onAccepted(*window);
    } catch (...) {
        // Swallowed: the window did not open, and the operator carries on without it.
    }
    reference = nullptr;
}

// The same for a window whose result nobody reads.
template <typename Window, typename Make>
void showModal(Window*& reference, Make&& make) {
    showModal(reference, std::forward<Make>(make), [](Window&) {});
}

}  // namespace ui
