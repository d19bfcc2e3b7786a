#include "platform/jet/Journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/jet/Coding.h"
#include "platform/jet/CommitLock.h"
#include "platform/jet/Error.h"

namespace jet {

namespace {

constexpr char kMagic[8] = {'T', 'S', 'J', 'R', 'N', 'L', '0', '1'};
constexpr std::size_t kHeaderSize = 20;
constexpr std::size_t kRecordSize = 4 + kPageSize;

std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

[[noreturn]] void failErrno(const std::string& path, const std::string& what) {
    throw Error(path, what + ": " + std::strerror(errno));
}

// Makes a created or deleted directory entry durable.
void syncFolder(const std::string& path) {
    int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;  // some file systems refuse; the file's own fsync is what matters
    ::fsync(fd);
    ::close(fd);
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size, off_t offset,
              const std::string& path) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            failErrno(path, "cannot write");
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
}

bool readWhole(const std::string& path, std::vector<std::uint8_t>& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return true;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// A journal is usable only when it is complete: right magic, sizes add up, checksum holds.
// The file may be longer than the journal it holds (it is reused between commits).
bool isComplete(const std::vector<std::uint8_t>& j) {
    if (j.size() < kHeaderSize + 8 || std::memcmp(j.data(), kMagic, 8) != 0) return false;
    if (le32(j.data() + 8) != kPageSize) return false;
    const std::uint64_t count = le32(j.data() + 16);
    const std::uint64_t size = kHeaderSize + count * kRecordSize + 8;
    if (j.size() < size) return false;
    const std::uint64_t stored = std::uint64_t{le32(j.data() + size - 8)} |
                                 (std::uint64_t{le32(j.data() + size - 4)} << 32);
    return stored == fnv1a(j.data(), size - 8);
}

// Reads the journal at path into j when it holds a commit to roll back. Checks the magic
// first, so that the spent journal of a finished commit costs one small read.
bool readCompleteJournal(const std::string& path, std::vector<std::uint8_t>& j) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::uint8_t magic[8] = {};
    const bool marked = ::pread(fd, magic, 8, 0) == 8 && std::memcmp(magic, kMagic, 8) == 0;
    ::close(fd);
    return marked && readWhole(path, j) && isComplete(j);
}

}  // namespace

std::string Journal::pathFor(const std::string& databasePath) {
    return databasePath + "-journal";
}

void Journal::save(const std::string& databasePath, std::uint32_t pageCountBefore,
                   const std::vector<std::pair<std::uint32_t, const Page*>>& originals) {
    std::vector<std::uint8_t> bytes(kMagic, kMagic + 8);
    bytes.reserve(kHeaderSize + originals.size() * kRecordSize + 8);
    appendLe(bytes, kPageSize, 4);
    appendLe(bytes, pageCountBefore, 4);
    appendLe(bytes, originals.size(), 4);
    for (const auto& [number, page] : originals) {
        appendLe(bytes, number, 4);
        bytes.insert(bytes.end(), page->begin(), page->end());
    }
    std::uint64_t sum = fnv1a(bytes.data(), bytes.size());
    appendLe(bytes, sum, 8);

    // The journal file is kept between the commits of a session, so that only its first
    // creation needs the folder synced.
    const std::string path = pathFor(databasePath);
    bool created = false;
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        created = true;
    }
    if (fd < 0) failErrno(databasePath, "cannot create the rollback journal " + path);
    try {
        writeAll(fd, bytes.data(), bytes.size(), 0, path);
        if (::fdatasync(fd) != 0) failErrno(path, "cannot sync the rollback journal");
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        throw;
    }
    ::close(fd);
    if (created) syncFolder(path);
}

void Journal::invalidate(const std::string& databasePath) {
    const std::string path = pathFor(databasePath);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::uint8_t zeros[8] = {};
    // Not synced: should the write not reach the disk, the next opener rolls the commit
    // back and the file reads as before it, which is still whole.
    const bool written = ::pwrite(fd, zeros, sizeof zeros, 0) == static_cast<ssize_t>(sizeof zeros);
    ::close(fd);
    if (!written) discard(databasePath);
}

void Journal::removeSpent(const std::string& databasePath) {
    const std::string path = pathFor(databasePath);
    std::vector<std::uint8_t> j;
    if (exists(path) && !readCompleteJournal(path, j)) discard(databasePath);
}

void Journal::discard(const std::string& databasePath) {
    const std::string path = pathFor(databasePath);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT)
        failErrno(databasePath, "cannot remove the rollback journal " + path);
    syncFolder(path);
}

bool Journal::rollBack(const std::string& databasePath, int fd) {
    std::vector<std::uint8_t> j;
    // Cut short while being written (the database was not touched yet) or ended: nothing
    // to undo; the file stays for the next commit.
    if (!readCompleteJournal(pathFor(databasePath), j)) return false;
    const std::uint32_t pagesBefore = le32(j.data() + 12);
    const std::uint32_t count = le32(j.data() + 16);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* record = j.data() + kHeaderSize + std::size_t{i} * kRecordSize;
        writeAll(fd, record + 4, kPageSize, static_cast<off_t>(le32(record)) * kPageSize,
                 databasePath);
    }
    if (::ftruncate(fd, static_cast<off_t>(pagesBefore) * kPageSize) != 0)
        failErrno(databasePath, "cannot cut the file back to its size before the commit");
    if (::fsync(fd) != 0) failErrno(databasePath, "cannot sync");
    discard(databasePath);
    return true;
}

void recoverInterruptedCommit(const std::string& databasePath) {
    // A spent journal (a session's file between commits) needs nothing; only a complete one
    // is rolled back, after the lock shows that its writer is gone.
    std::vector<std::uint8_t> j;
    if (!readCompleteJournal(Journal::pathFor(databasePath), j)) return;
    int fd = ::open(databasePath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        // Wait for a commit that may still be running; what is left after it is a dead one.
        CommitLock shared(databasePath, CommitLock::Kind::Shared);
        if (readCompleteJournal(Journal::pathFor(databasePath), j))
            throw Error(databasePath,
                        "an interrupted change must be undone first: open the database once "
                        "with write access");
        return;
    }
    try {
        CommitLock lock(databasePath, CommitLock::Kind::Exclusive);
        Journal::rollBack(databasePath, fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

}  // namespace jet
