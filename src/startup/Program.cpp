#include "startup/Program.h"

#include "forms/Main.h"
#include "platform/ui/Application.h"
#include "startup/CheckPrevious.h"
#include "startup/DisableGhosting.h"
#include "startup/uStartUp.h"

#include <memory>

int RunProgram() {
    DisableGhosting();
    if (CheckPreviousInstance(ApplicationWindowHandle(), 1)) {
        return 0;  // the earlier instance was asked to come forward; nothing is shown here
    }
    ui::Application::setTitle(QString::fromUtf8(ui::kApplicationTitle));
    auto mainWindow = std::make_unique<TfrmMain>();
    if (!RunStartUp()) {
        return 0;  // the start-up has shown its message; the main window is never shown
    }
    mainWindow->showMaximized();
    QApplication::exec();
    return 0;
}
