#pragma once

// Keeps the window manager from replacing the program's windows by a copy while they do not
// answer. Linux window managers have no such feature to turn off: nothing to do here.
void DisableGhosting();
