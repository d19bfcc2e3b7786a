#pragma once

#include <sys/stat.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace jet {

inline constexpr std::size_t kPageSize = 4096;
using Page = std::array<std::uint8_t, kPageSize>;

enum class OpenMode { ReadOnly, ReadWrite };

// The database file as an array of 4096-byte pages; page n starts at byte n*4096.
//
// The file is opened shared: no exclusive open and no lock is taken here, so other
// processes may read and write it at the same time. Every read goes to the file (pread),
// there is no cache, so a caller always sees the current bytes. Reads are bounds-checked:
// a page number at or beyond pageCount() throws Error naming the file.
//
// The writer extends this class with page writes; it owns the descriptor for that reason
// (fd()).
class PageFile {
public:
    // Opens path for reading, or for reading and writing. Throws Error when the file cannot
    // be opened or is not a regular file; a FIFO or a device is refused at once, without
    // waiting for a writer at its other end. (A trailing partial page is refused by
    // DatabaseHeader::read, once the file is known to be a database at all.)
    PageFile(const std::string& path, OpenMode mode);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    const std::string& path() const { return path_; }
    OpenMode mode() const { return mode_; }
    int fd() const { return fd_; }

    // Number of whole pages in the file, read again from the file on every call so that
    // pages appended by another process become visible.
    std::uint32_t pageCount() const;
    // The file's length in bytes, read now.
    std::uint64_t byteSize() const;

    // The file's status (owner, mode, inode), read now.
    struct stat status() const;
    // True while path() still names the file this object has open (not replaced by a
    // rename, nor removed).
    bool isStillAtPath() const;

    // Reads page n into out. Throws Error when n >= pageCount() or the read fails.
    void read(std::uint32_t n, Page& out) const;

    // Error naming this file: "<path>: <reason>".
    [[noreturn]] void fail(const std::string& reason) const;

private:
    std::string path_;
    OpenMode mode_;
    int fd_ = -1;
};

}  // namespace jet
