#include "startup/CheckPrevious.h"

#include "platform/os/ActivationEndpoint.h"
#include "platform/os/InstanceRecord.h"
#include "platform/ui/WindowActivation.h"

#include <unistd.h>
#include <QFileInfo>
#include <memory>

namespace {

// How long a refused start waits for the admitted instance to acknowledge the request.
constexpr int kActivationTimeoutMs = 2000;

// One set per process: the record's name, the record held for the life of the process, and
// (when admitted) the endpoint through which later starts reach this one.
std::string MappingName;
std::unique_ptr<os::InstanceRecord> record;
std::unique_ptr<os::ActivationEndpoint> endpoint;

}  // namespace

WindowHandle ApplicationWindowHandle() { return static_cast<WindowHandle>(getpid()); }

QString ProgramFilePath() { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }

bool CheckPreviousInstance(WindowHandle window, qint32 MaxInstances) {
    MappingName = os::recordNameFor(ProgramFilePath(), getuid());
    record = std::make_unique<os::InstanceRecord>(MappingName);
    const os::InstanceRecord::Result result = record->start(window, MaxInstances);
    if (result.outcome == os::InstanceRecord::Outcome::Refused) {
        // A window that is gone (its process was killed) simply does not answer.
        os::ActivationEndpoint::request(result.values.windowHandle, kActivationTimeoutMs);
        return true;
    }
    endpoint = std::make_unique<os::ActivationEndpoint>(window, ui::bringApplicationForward);
    return false;
}

void ReleaseInstance() {
    endpoint.reset();
    if (record) {
        record->release();
        record.reset();
    }
    MappingName.clear();
}
