/*
 * Exercises the scripted mode of the file dialogs: answers are queued up front, successive open
 * calls take them in order, and the calls are recorded. Queue and record are static state shared
 * by the process, so the test resets them at both ends.
 */
#include "platform/ui/FileDialogs.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QTimer>

namespace {

using ui::FileDialogs;

TEST(FileDialogs, ScriptedAnswersComeInOrderAndRequestsAreRecorded) {
    FileDialogs::reset();
    FileDialogs::queueAnswer({QStringLiteral("/data/a.mdb")});
    FileDialogs::queueAnswer({});
    FileDialogs::queueAnswer({QStringLiteral("/x/1.pdf"), QStringLiteral("/x/2.txt")});
    EXPECT_EQ(FileDialogs::openFile(nullptr, QStringLiteral("Open"), QStringLiteral("*.mdb")),
              QStringLiteral("/data/a.mdb"));
    EXPECT_EQ(FileDialogs::openFile(nullptr, QStringLiteral("Open"), QStringLiteral("*.mdb")),
              QString())
        << "an empty answer is Cancel";
    EXPECT_EQ(FileDialogs::openFiles(nullptr, QStringLiteral("Attach"), QString()),
              (QStringList{QStringLiteral("/x/1.pdf"), QStringLiteral("/x/2.txt")}));
    // The three calls above used up the queue. This fourth one is still recorded, which the count
    // below relies on.
    EXPECT_EQ(FileDialogs::openFile(nullptr, QStringLiteral("Open"), QString()), QString())
        << "nothing queued counts as Cancel";
    // Fatal on a mismatch, because the indexing below needs at least three requests.
    ASSERT_EQ(FileDialogs::asked(), 4);
    const auto requests = FileDialogs::requests();
    EXPECT_EQ(requests[0].filter, QStringLiteral("*.mdb"));
    EXPECT_FALSE(requests[0].multiple);
    EXPECT_TRUE(requests[2].multiple);
    FileDialogs::reset();
    EXPECT_EQ(FileDialogs::asked(), 0);
}

}  // namespace
