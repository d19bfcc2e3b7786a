/*
 * Opens a database file, checks that it is a regular one, and reads whole pages by number. Size
 * and identity come from a fresh fstat at each call, so nothing about the file is remembered but
 * its path, mode and descriptor. Failures to open or read go through fail(), which adds the path
 * to the reason.
 */
#include "platform/jet/PageFile.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"

namespace jet {

namespace {

std::string describe(int error) { return std::strerror(error); }

}  // namespace

PageFile::PageFile(const std::string& path, OpenMode mode) : path_(path), mode_(mode) {
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; it has no effect on the
    // regular files accepted below.
    const int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    fd_ = fileSystem().open(path, flags, 0);
    if (fd_ < 0) {
        // Saved at once, since building the message may change errno.
        const int error = errno;
        if (mode == OpenMode::ReadWrite && (error == EACCES || error == EROFS || error == EPERM))
            fail("the database file is read-only (" + describe(error) + ")");
        fail("cannot open the database file (" + describe(error) + ")");
    }
    struct stat info {};
    if (fileSystem().fstat(fd_, info) != 0 || !S_ISREG(info.st_mode)) {
        // A destructor does not run for an object whose constructor throws, so the descriptor is
        // closed here.
        fileSystem().close(fd_);
        fd_ = -1;
        fail("not a regular file");
    }
}

PageFile::~PageFile() {
    if (fd_ >= 0) fileSystem().close(fd_);
}

struct stat PageFile::status() const {
    struct stat info {};
    if (fileSystem().fstat(fd_, info) != 0)
        fail("cannot read the file's status (" + describe(errno) + ")");
    return info;
}

bool PageFile::isStillAtPath() const {
    // Device and inode together identify a file, so another file renamed onto the path differs
    // here.
    const struct stat open = status();
    struct stat named {};
    return fileSystem().stat(path_, named) == 0 && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

std::uint64_t PageFile::byteSize() const { return static_cast<std::uint64_t>(status().st_size); }

std::uint32_t PageFile::pageCount() const {
    const std::uint64_t pages = byteSize() / kPageSize;
    return pages > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(pages);
}

void PageFile::read(std::uint32_t n, Page& out) const {
    // Widened before multiplying: page 1048576 starts at byte 2^32, more than 32 bits hold.
    const off_t offset = static_cast<off_t>(n) * static_cast<off_t>(kPageSize);
    std::size_t got = 0;
    if (const int error = readFully(fd_, out.data(), kPageSize, offset, got))
        fail("cannot read page " + std::to_string(n) + " (" + describe(error) + ")");
    if (got < kPageSize)
        fail("damaged database: page " + std::to_string(n) + " lies beyond the end of the file");
}

void PageFile::fail(const std::string& reason) const { throw Error(path_, reason); }

}  // namespace jet
