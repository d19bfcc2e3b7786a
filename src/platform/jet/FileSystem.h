#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

// The engine's only door to files: every open, read, write, sync, truncate, link, rename,
// unlink, folder sync and lock in this folder goes through the FileSystem in use. The
// real one is POSIX; tests put in their own to inject faults and to simulate power cuts.
//
// Every call behaves as its POSIX namesake: failure returns -1 with errno set, so the
// engine's error handling is the same whichever file system is in use.
class FileSystem {
public:
    enum class LockKind { Shared, Exclusive };

    virtual ~FileSystem() = default;

    virtual int open(const std::string& path, int flags, mode_t mode) = 0;
    virtual int close(int fd) = 0;
    virtual ssize_t pread(int fd, void* data, std::size_t size, off_t offset) = 0;
    virtual ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) = 0;
    // Makes the file's data and length durable (fdatasync).
    virtual int sync(int fd) = 0;
    virtual int truncate(int fd, off_t size) = 0;
    virtual int fstat(int fd, struct stat& info) = 0;
    virtual int stat(const std::string& path, struct stat& info) = 0;
    virtual int lstat(const std::string& path, struct stat& info) = 0;
    virtual int fchmod(int fd, mode_t mode) = 0;
    virtual int fchown(int fd, uid_t owner, gid_t group) = 0;
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int rename(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // Makes the entries created, renamed or removed in a folder durable.
    virtual int syncFolder(const std::string& folder) = 0;
    // Takes a one-byte open-file-description lock at offset without waiting (F_OFD_SETLK):
    // -1 with EAGAIN or EACCES while another holder's lock conflicts.
    virtual int tryLock(int fd, LockKind kind, off_t offset) = 0;
};

// The file system in use: POSIX unless a FileSystemOverride is alive.
FileSystem& fileSystem();
FileSystem& posixFileSystem();

// Puts another file system in place of the one in use for its lifetime (tests). Not for
// use while another thread runs the engine.
class FileSystemOverride {
public:
    explicit FileSystemOverride(FileSystem& replacement);
    ~FileSystemOverride();
    FileSystemOverride(const FileSystemOverride&) = delete;
    FileSystemOverride& operator=(const FileSystemOverride&) = delete;

private:
    FileSystem* previous_;
};

// An open descriptor of the file system in use, closed with the object.
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset();

private:
    int fd_ = -1;
};

// Writes all of [data, data+size) at offset, going on after short writes. Returns 0, or
// the errno of the call that failed (ENOSPC when the file system accepts no byte).
int writeFully(int fd, const void* data, std::size_t size, off_t offset);
// Reads up to size bytes at offset, going on after short reads, into data; `got` is what
// was read (less than size at the end of the file). Returns 0 or the errno of the failure.
int readFully(int fd, void* data, std::size_t size, off_t offset, std::size_t& got);

// The folder part of a path ("." for a bare name, "/" for a file in the root).
std::string folderOf(const std::string& path);

}  // namespace jet
