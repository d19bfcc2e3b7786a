#pragma once

class QWidget;

namespace ui {

// Restores `window` when it is minimised (to the size and state it had before), raises it
// and makes it the active window.
void bringToFront(QWidget* window);

// What another start of the program asks of this one: the visible main windows come to the
// front, and a modal window that is open (a dialog above them, or the start-up dialog before
// any window is shown) comes forward on top of them.
void bringApplicationForward();

}  // namespace ui
