#pragma once

namespace testsupport {

// Points XDG_STATE_HOME at a fresh folder of this test process's own, removed at exit, so
// that what the program keeps for its user (the send log) never comes from another test or
// from the person running the tests, and never reaches them. Programs the test starts
// inherit it.
void usePrivateStateFolder();

}  // namespace testsupport
