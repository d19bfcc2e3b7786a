// The program entry. Start-up runs in a fixed order: the single-instance guard before
// anything is shown, then the main window, then the database; the message loop runs only
// when the database is open. Every orderly end returns 0; command-line arguments are not
// read.
#include "forms/Main.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "startup/CheckPrevious.h"
#include "startup/DisableGhosting.h"
#include "startup/uStartUp.h"

#include <cstdio>
#include <exception>
#include <memory>

namespace {

// Runs ReleaseInstance when the process ends, on every path out of main.
struct InstanceRelease {
    ~InstanceRelease() { ReleaseInstance(); }
};

// The last-chance report of an error that escapes start-up: its message on the standard
// error stream and in an error box.
int reportFatal(const std::exception& e) {
    std::fprintf(stderr, "tessaly: %s\n", e.what());
    if (QApplication::instance() != nullptr) {
        ui::showUncaughtError(e);
    }
    return 1;
}

int run(int argc, char** argv) {
    // The application object stands for the application window, which exists before the
    // application is initialised.
    ui::Application app(argc, argv);
    InstanceRelease release;
    try {
        DisableGhosting();
        if (CheckPreviousInstance(ApplicationWindowHandle(), 1)) {
            return 0;
        }
        QApplication::setQuitOnLastWindowClosed(true);
        ui::Application::setTitle(QString::fromUtf8(ui::kApplicationTitle));
        auto mainWindow = std::make_unique<TfrmMain>();
        if (!RunStartUp()) {
            return 0;
        }
        mainWindow->showMaximized();
        app.exec();
        return 0;
    } catch (const std::exception& e) {
        return reportFatal(e);
    }
}

}  // namespace

int main(int argc, char** argv) { return run(argc, argv); }
