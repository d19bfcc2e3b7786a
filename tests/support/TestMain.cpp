#include "PrivateStateFolder.h"

#include <gtest/gtest.h>

// main() for tests without widgets: GoogleTest, in a state folder of the process's own.
int main(int argc, char** argv) {
    testsupport::usePrivateUserFolders();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
