#include "ProcessSignal.h"

#include <signal.h>
#include <QProcess>

namespace testsupport {
namespace {

// The running process's id; 0 when there is none to signal.
pid_t runningProcessId(const QProcess& process) {
    if (process.state() != QProcess::Running) return 0;
    const qint64 id = process.processId();
    return id > 1 ? pid_t(id) : 0;
}

}  // namespace

bool signalProcess(const QProcess& process, int signal) {
    const pid_t id = runningProcessId(process);
    return id > 0 && ::kill(id, signal) == 0;
}

bool signalProcessGroup(const QProcess& process, int signal) {
    const pid_t id = runningProcessId(process);
    return id > 0 && ::kill(-id, signal) == 0;
}

}  // namespace testsupport
