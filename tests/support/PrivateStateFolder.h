#pragma once

namespace testsupport {

// Points XDG_STATE_HOME, and XDG_CONFIG_HOME at a folder within it, at a fresh folder of
// this test process's own, removed at exit, so that what the program keeps for its user (the
// send log, the user's own settings) never comes from another test or from the person
// running the tests, and never reaches them. Programs the test starts inherit both.
void usePrivateUserFolders();

}  // namespace testsupport
