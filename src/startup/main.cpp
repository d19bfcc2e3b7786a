// The program entry: --help and --version, then the application object, then the program;
// other command-line arguments are not read. An error that escapes start-up is reported here
// and ends the program.
#include "platform/ui/Application.h"
#include "startup/CheckPrevious.h"
#include "startup/CommandLine.h"
#include "startup/Program.h"

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

// Runs ReleaseInstance when the process ends, on every path out of main.
struct InstanceRelease {
    ~InstanceRelease() { ReleaseInstance(); }
};

// The last-chance report: the message on the standard error stream and in an error box.
int reportFatal(const std::exception& e) {
    std::fprintf(stderr, "tessaly: %s\n", e.what());
    ui::showUncaughtError(e);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the application object exists, so that they need no display.
    if (const std::optional<int> answered = AnswerCommandLine(argc, argv, std::cout, std::cerr)) {
        return *answered;
    }
    // The desktop entry's name (for Wayland's application id) and the class of every window
    // (X11's WM_CLASS), which the desktop entry's StartupWMClass names.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tessaly.Tessaly"));
    QCoreApplication::setApplicationName(QStringLiteral("tessaly"));
    // The application object stands for the application window, which exists before the
    // program's start-up steps run.
    ui::Application app(argc, argv);
    InstanceRelease release;
    try {
        return RunProgram();
    } catch (const std::exception& e) {
        return reportFatal(e);
    }
}
