#include "PrivateStateFolder.h"
#include "UnansweredQuestion.h"
#include "platform/ui/Application.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

namespace testsupport {

ui::Answer failUnansweredQuestion(const ui::ShownBox& box) {
    ADD_FAILURE() << "A question box was shown with no answer queued "
                     "(ui::MessageBoxes::queueAnswer before the step that asks it): \""
                  << box.text.toStdString() << "\"";
    return ui::Answer::Cancel;
}

}  // namespace testsupport

// Widget tests drive real widgets without a display: the offscreen platform is forced
// before the application object exists, unless a wrapper started a virtual display for the
// test and asked for it (QT_QPA_PLATFORM=xcb with DISPLAY set). The application object is the
// program's own, so that errors escaping a handler are shown as the program shows them; boxes and
// file dialogs are scripted, so that no test ever waits for a human, and a question no answer was
// queued for fails the test.
int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::usePrivateUserFolders();
    ui::Application app(argc, argv);
    ui::MessageBoxes::setScripted(true);
    ui::MessageBoxes::setUnansweredHandler(testsupport::failUnansweredQuestion);
    ui::FileDialogs::setScripted(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
