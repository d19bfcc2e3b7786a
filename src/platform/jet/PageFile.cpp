#include "platform/jet/PageFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/jet/Error.h"

namespace jet {

PageFile::PageFile(const std::string& path, OpenMode mode) : path_(path), mode_(mode) {
    const int flags = (mode == OpenMode::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0) {
        const int error = errno;
        if (mode == OpenMode::ReadWrite && (error == EACCES || error == EROFS || error == EPERM))
            fail("the database file is read-only (" + std::string(std::strerror(error)) + ")");
        fail("cannot open the database file (" + std::string(std::strerror(error)) + ")");
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        fail("not a regular file");
    }
}

PageFile::~PageFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint64_t PageFile::byteSize() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0) fail("cannot read the file size (" + std::string(std::strerror(errno)) + ")");
    return static_cast<std::uint64_t>(info.st_size);
}

std::uint32_t PageFile::pageCount() const {
    const std::uint64_t pages = byteSize() / kPageSize;
    return pages > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(pages);
}

void PageFile::read(std::uint32_t n, Page& out) const {
    const off_t offset = static_cast<off_t>(n) * static_cast<off_t>(kPageSize);
    std::size_t done = 0;
    // Bounded: each pass either reads at least one byte or leaves the loop.
    while (done < kPageSize) {
        const ssize_t got = ::pread(fd_, out.data() + done, kPageSize - done,
                                    offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            fail("cannot read page " + std::to_string(n) + " (" + std::strerror(errno) + ")");
        }
        if (got == 0) {
            fail("damaged database: page " + std::to_string(n) + " lies beyond the end of the file");
        }
        done += static_cast<std::size_t>(got);
    }
}

void PageFile::fail(const std::string& reason) const {
    throw Error(path_, reason);
}

}  // namespace jet
