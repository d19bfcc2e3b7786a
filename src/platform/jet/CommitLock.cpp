#include "platform/jet/CommitLock.h"

#include <fcntl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"

namespace jet {

namespace {

bool tryLock(int fd, CommitLock::Kind kind) {
    const auto lockKind = kind == CommitLock::Kind::Exclusive ? FileSystem::LockKind::Exclusive
                                                              : FileSystem::LockKind::Shared;
    return fileSystem().tryLock(fd, lockKind, CommitLock::kCommitLockOffset) == 0;
}

bool exists(const std::string& path) {
    struct stat info {};
    return fileSystem().stat(path, info) == 0;
}

// "/a/b/clients.mdb" -> "/a/b/clients" (only the last extension, only in the file name).
std::string withoutExtension(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

}  // namespace

CommitLock::CommitLock(const std::string& path, Kind kind, int timeoutMs) {
    // O_NONBLOCK: a FIFO put at the path must not hold the opener.
    fd_ = fileSystem().open(
        path, (kind == Kind::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK, 0);
    if (fd_ < 0) throw Error(path, std::string("cannot open for locking: ") + std::strerror(errno));
    // Polling with a short sleep keeps the wait bounded (a blocking wait could hang for
    // ever behind a stuck process); commits last milliseconds, so the delay is small.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!tryLock(fd_, kind)) {
        if ((errno != EAGAIN && errno != EACCES) || std::chrono::steady_clock::now() > deadline) {
            int saved = errno;
            fileSystem().close(fd_);
            fd_ = -1;
            if (saved == EAGAIN || saved == EACCES)
                throw Error(path, "the database is busy: another process is saving changes");
            throw Error(path, std::string("cannot lock the database: ") + std::strerror(saved));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

CommitLock::~CommitLock() {
    if (fd_ >= 0) fileSystem().close(fd_);  // closing the descriptor releases its OFD lock
}

void refuseWhileAccessHasFileOpen(const std::string& databasePath) {
    const std::string stem = withoutExtension(databasePath);
    for (const char* extension : {".ldb", ".laccdb"}) {
        const std::string lockFile = stem + extension;
        if (exists(lockFile))
            throw Error(databasePath,
                        "the database is in use by Microsoft Access (lock file " + lockFile +
                            " exists); close Access, or delete the lock file if Access is "
                            "not running");
    }
}

}  // namespace jet
