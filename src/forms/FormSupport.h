#pragma once

#include "forms/Main.h"
#include "platform/ui/Application.h"

#include <QIcon>
#include <exception>

// Small things every child window needs.

// Picture `index` of the main window's image list; an empty icon when there is none.
inline QIcon MainImage(int index) {
    if (frmMain && index >= 0 && index < frmMain->Img.size())
        return frmMain->Img[index];
    return {};
}

// Runs an event handler of a window. An error that escapes it is shown the way the
// application shows every uncaught error (the silent abort stays quiet), and the window
// goes on: Qt's own code between the event and the handler is never unwound by it.
template <typename Handler>
void RunReportingErrors(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ui::showUncaughtError(e);
    }
}
