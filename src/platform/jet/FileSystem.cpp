#include "platform/jet/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace jet {

namespace {

class PosixFileSystem final : public FileSystem {
public:
    int open(const std::string& path, int flags, mode_t mode) override {
        return ::open(path.c_str(), flags, mode);
    }
    int close(int fd) override { return ::close(fd); }
    ssize_t pread(int fd, void* data, std::size_t size, off_t offset) override {
        return ::pread(fd, data, size, offset);
    }
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override {
        return ::pwrite(fd, data, size, offset);
    }
    int sync(int fd) override { return ::fdatasync(fd); }
    int truncate(int fd, off_t size) override { return ::ftruncate(fd, size); }
    int fstat(int fd, struct stat& info) override { return ::fstat(fd, &info); }
    int stat(const std::string& path, struct stat& info) override {
        return ::stat(path.c_str(), &info);
    }
    int lstat(const std::string& path, struct stat& info) override {
        return ::lstat(path.c_str(), &info);
    }
    int fchmod(int fd, mode_t mode) override { return ::fchmod(fd, mode); }
    int fchown(int fd, uid_t owner, gid_t group) override { return ::fchown(fd, owner, group); }
    int link(const std::string& from, const std::string& to) override {
        return ::link(from.c_str(), to.c_str());
    }
    int rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str());
    }
    int unlink(const std::string& path) override { return ::unlink(path.c_str()); }
    int syncFolder(const std::string& folder) override {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        const int result = ::fsync(fd);
        const int error = errno;
        ::close(fd);
        errno = error;
        return result;
    }
    int tryLock(int fd, LockKind kind, off_t offset) override {
        struct flock request {};
        request.l_type = kind == LockKind::Exclusive ? F_WRLCK : F_RDLCK;
        request.l_whence = SEEK_SET;
        request.l_start = offset;
        request.l_len = 1;
        request.l_pid = 0;  // required for OFD locks
        return ::fcntl(fd, F_OFD_SETLK, &request);
    }
};

std::atomic<FileSystem*>& current() {
    static std::atomic<FileSystem*> inUse{&posixFileSystem()};
    return inUse;
}

}  // namespace

FileSystem& posixFileSystem() {
    static PosixFileSystem posix;
    return posix;
}

FileSystem& fileSystem() { return *current().load(); }

FileSystemOverride::FileSystemOverride(FileSystem& replacement)
    : previous_(current().exchange(&replacement)) {}

FileSystemOverride::~FileSystemOverride() { current().store(previous_); }

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void FileHandle::reset() {
    if (fd_ >= 0) fileSystem().close(fd_);
    fd_ = -1;
}

int writeFully(int fd, const void* data, std::size_t size, off_t offset) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Bounded: each pass writes at least one byte or returns.
    while (size > 0) {
        const ssize_t n = fileSystem().pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ENOSPC;
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return 0;
}

int readFully(int fd, void* data, std::size_t size, off_t offset, std::size_t& got) {
    auto* bytes = static_cast<std::uint8_t*>(data);
    got = 0;
    // Bounded: each pass reads at least one byte or returns.
    while (got < size) {
        const ssize_t n =
            fileSystem().pread(fd, bytes + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace jet
