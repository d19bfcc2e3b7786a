#pragma once

#include <sys/types.h>
#include <QString>
#include <QtGlobal>
#include <string>

namespace os {

// The values of the shared instance record.
struct InstanceValues {
    qint32 windowHandle = 0;  // token of the instance admitted last
    qint32 runCount = 0;      // admitted instances that have not ended yet
};

// The record that counts the running instances of one program file, shared by every process
// started from it. It lives in POSIX shared memory under a name made from the program's path
// (recordNameFor) and is 8 bytes long, little-endian, with no header:
//
//   offset 0  int32  window handle: the token of the instance admitted last
//   offset 4  int32  run count: admitted instances that have not ended
//
// Lifetime: every process that opened the record is a holder until it releases it, and
// holds a shared lock on byte 1 of the object for that long (an open-file-description lock,
// so the kernel drops it when the process dies). A starter that can take that byte
// exclusively knows there is no holder: whatever the object holds is left over, and it
// starts a new record. The last holder to release removes the name.
//
// Each step (start, release) runs under an exclusive lock on byte 0, so that it is one
// indivisible step towards the other processes: no update is lost, and nobody sees a new
// record before its first values are set. A starter that finds, once it has the lock, that
// the object it opened was removed in the meantime opens the name again.
class InstanceRecord {
public:
    enum class Outcome {
        Created,   // no record existed: this process started it and is admitted
        Admitted,  // within the limit: this process is admitted
        Refused,  // the limit is reached: `values.windowHandle` names the instance to bring forward
    };
    struct Result {
        Outcome outcome;
        InstanceValues values;  // the record as this step left it
    };

    explicit InstanceRecord(std::string name);
    ~InstanceRecord();  // releases, when release() was not called
    InstanceRecord(const InstanceRecord&) = delete;
    InstanceRecord& operator=(const InstanceRecord&) = delete;

    // Opens or creates the record and admits this process when fewer than `maxInstances`
    // run (it then stores `window` and adds 1). Once per object. Throws std::system_error
    // when the record cannot be created, opened or mapped.
    Result start(qint32 window, qint32 maxInstances);

    // Lowers the run count when this process was admitted, then lets go of the record.
    // Does nothing when start() did not succeed or release() already ran.
    void release();

    bool admitted() const { return admitted_; }

    // The record under `name` as it stands, without becoming a holder; false when no
    // process holds it. For tests and diagnostics.
    static bool peek(const std::string& name, InstanceValues* values);

private:
    std::string name_;
    int fd_ = -1;
    void* view_ = nullptr;
    bool admitted_ = false;
};

// The record's name for a program file: its full path with every "/" removed, then "@" and
// the user id, since each user's instances are counted on their own (as the processes of
// one logon session are). shm_open wants one leading "/" and at most NAME_MAX bytes after
// it: a longer name keeps its first part and ends in a hash of the whole.
std::string recordNameFor(const QString& programPath, uid_t user);

}  // namespace os
