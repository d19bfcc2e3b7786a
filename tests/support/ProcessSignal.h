#pragma once

class QProcess;

namespace testsupport {

// Sends `signal` to the process that `process` started, and to nothing else: answers false,
// sending nothing, when it is not running. QProcess names a process that ended (or never
// started) 0, and kill(0, ...) would signal the test's own process group, the test runner
// and everything it started with it.
bool signalProcess(const QProcess& process, int signal);

// The same for the process group that `process` leads (a child that called setsid): the
// process and everything it started.
bool signalProcessGroup(const QProcess& process, int signal);

}  // namespace testsupport
