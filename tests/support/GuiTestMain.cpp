#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

// Widget tests drive real widgets without a display: the offscreen platform is forced
// before the application object exists. The application object is the program's own, so
// that errors escaping a handler are shown as the program shows them; boxes and file
// dialogs are scripted, so that no test ever waits for a human.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ui::Application app(argc, argv);
    ui::MessageBoxes::setScripted(true);
    ui::FileDialogs::setScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
