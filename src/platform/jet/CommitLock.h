#pragma once

#include <string>

namespace jet {

// The lock that serialises commits of processes sharing one database file.
//
// It is an open-file-description byte-range lock (F_OFD_SETLK) on one byte of the
// database file at kCommitLockOffset. Access places its own locks between 0x10000001 and
// 0x6FF800FF and a Jet 4 file never grows past 2 GiB, so this byte is used by nobody else.
// An OFD lock belongs to this object's own descriptor: closing another descriptor of the
// same file in this process (a reader's) does not drop it, and it is released when the
// holding process dies, so a killed writer never leaves the file locked.
//
// Exclusive: held by a writer for one commit. Shared: taken by a reader while it reads a
// snapshot, so that it never sees a half-written commit.
class CommitLock {
public:
    enum class Kind { Shared, Exclusive };
    static constexpr long long kCommitLockOffset = 0x7F000000;

    // Opens path (read-only for Shared, read-write for Exclusive) and waits for the lock,
    // at most about timeoutMs. Throws Error "<path>: the database is busy: another process
    // is saving changes" when the wait runs out.
    CommitLock(const std::string& path, Kind kind, int timeoutMs = 10000);
    ~CommitLock();
    CommitLock(const CommitLock&) = delete;
    CommitLock& operator=(const CommitLock&) = delete;

private:
    int fd_ = -1;
};

// Throws Error when an Access lock file (<name>.ldb, or .laccdb) sits beside the database:
// Access keeps one while it has the file open and deletes it when the last user closes.
// Its byte-range locks are invisible from here when Access runs on another machine, so any
// lock file counts as "in use"; one left behind by a crashed Access must be deleted by hand
// (the message says so).
void refuseWhileAccessHasFileOpen(const std::string& databasePath);

}  // namespace jet
