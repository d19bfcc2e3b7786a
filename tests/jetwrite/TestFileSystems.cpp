/*
 * Wraps a real file system so that tests can make file operations fail at a chosen moment.
 * Operations other than close first ask refuses, which may turn the call down with errno set;
 * otherwise the call goes on to real_. One variant hits a single counted call with an error or a
 * short write. The other simulates a power cut: it notes what each file held at its last sync and
 * which names changed since the last folder sync, and reboot uses those notes to take the disk
 * back. Arm a fault or cut first, run the code under test, then call reboot or processDied before
 * using the disk again.
 */
#include "TestFileSystems.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

namespace jetwrite_test {

namespace {

// Unsynced data is remembered, and lost or kept, in units of this size, so one long write can
// survive in part.
constexpr std::uint64_t kPage = 4096;

std::vector<std::uint8_t> readAll(jet::FileSystem& fs, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    jet::FileHandle fd(fs.open(path, O_RDONLY | O_CLOEXEC, 0));
    struct stat info {};
    if (!fd.valid() || fs.fstat(fd.get(), info) != 0) return bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    jet::readFully(fd.get(), bytes.data(), bytes.size(), 0, got);
    // If fewer bytes could be read than fstat promised, only those read are returned, without a
    // tail of zeros.
    bytes.resize(got);
    return bytes;
}

void writeAll(jet::FileSystem& fs, const std::string& path,
              const std::vector<std::uint8_t>& bytes) {
    jet::FileHandle fd(fs.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.valid()) jet::writeFully(fd.get(), bytes.data(), bytes.size(), 0);
}

}  // namespace

// ---- ForwardingFileSystem ----

int ForwardingFileSystem::open(const std::string& path, int flags, mode_t mode) {
    if (refuses(false)) return -1;
    const int fd = real_.open(path, flags, mode);
    // Later calls carry only the descriptor, so the path is kept here for the subclasses that keep
    // records by file.
    if (fd >= 0) paths_[fd] = path;
    return fd;
}
// Does not ask refuses, so descriptors are released even after a cut and closing does not shift
// the call count. The entry goes first because the system may hand out the same number again at
// the next open.
int ForwardingFileSystem::close(int fd) {
    paths_.erase(fd);
    return real_.close(fd);
}
ssize_t ForwardingFileSystem::pread(int fd, void* data, std::size_t size, off_t offset) {
    return refuses(false) ? -1 : real_.pread(fd, data, size, offset);
}
ssize_t ForwardingFileSystem::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    // The only call here that passes true, which is how a short write can tell a write from other
    // calls.
    return refuses(true) ? -1 : real_.pwrite(fd, data, size, offset);
}
int ForwardingFileSystem::sync(int fd) { return refuses(false) ? -1 : real_.sync(fd); }
int ForwardingFileSystem::truncate(int fd, off_t size) {
    return refuses(false) ? -1 : real_.truncate(fd, size);
}
int ForwardingFileSystem::fstat(int fd, struct stat& info) {
    return refuses(false) ? -1 : real_.fstat(fd, info);
}
int ForwardingFileSystem::stat(const std::string& path, struct stat& info) {
    return refuses(false) ? -1 : real_.stat(path, info);
}
int ForwardingFileSystem::lstat(const std::string& path, struct stat& info) {
    return refuses(false) ? -1 : real_.lstat(path, info);
}
int ForwardingFileSystem::fchmod(int fd, mode_t mode) {
    return refuses(false) ? -1 : real_.fchmod(fd, mode);
}
int ForwardingFileSystem::fchown(int fd, uid_t owner, gid_t group) {
    return refuses(false) ? -1 : real_.fchown(fd, owner, group);
}
int ForwardingFileSystem::link(const std::string& from, const std::string& to) {
    return refuses(false) ? -1 : real_.link(from, to);
}
int ForwardingFileSystem::rename(const std::string& from, const std::string& to) {
    return refuses(false) ? -1 : real_.rename(from, to);
}
int ForwardingFileSystem::unlink(const std::string& path) {
    return refuses(false) ? -1 : real_.unlink(path);
}
int ForwardingFileSystem::syncFolder(const std::string& folder) {
    return refuses(false) ? -1 : real_.syncFolder(folder);
}
int ForwardingFileSystem::tryLock(int fd, LockKind kind, off_t offset) {
    return refuses(false) ? -1 : real_.tryLock(fd, kind, offset);
}

// ---- FaultyFileSystem ----

void FaultyFileSystem::arm(int call, Fault fault, int error) {
    // Counting starts again from zero, so arm(3, ...) lets three calls through and hits the
    // fourth.
    calls_ = 0;
    target_ = call;
    fault_ = fault;
    error_ = error;
    fired_ = false;
}

std::uint64_t FaultyFileSystem::bytesReadFrom(const std::string& path) const {
    const auto it = bytesRead_.find(path);
    return it == bytesRead_.end() ? 0 : it->second;
}

bool FaultyFileSystem::refuses(bool isWrite) {
    const int call = calls_++;
    // The count moves on even when no fault is set, and just one call can match, so calls after
    // the fault succeed again.
    if (fault_ == Fault::None || call != target_) return false;
    // A short write is not a refusal: the call goes ahead and pwrite cuts its size. If the chosen
    // call is not a write, nothing happens and fired_ stays false.
    if (fault_ == Fault::ShortWrite) {
        shortWriteNow_ = isWrite;
        fired_ = isWrite;
        return false;
    }
    fired_ = true;
    errno = error_;
    return true;
}

ssize_t FaultyFileSystem::pread(int fd, void* data, std::size_t size, off_t offset) {
    if (refuses(false)) return -1;
    const ssize_t n = real_.pread(fd, data, size, offset);
    // Counts the bytes really delivered, not those asked for; failed reads and end of file add
    // nothing.
    if (n > 0) bytesRead_[paths_[fd]] += static_cast<std::uint64_t>(n);
    return n;
}
ssize_t FaultyFileSystem::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    if (refuses(true)) return -1;
    if (shortWriteNow_) {
        // Cleared first so that only one write is shortened and the caller can write the rest.
        // Half the size, at least one byte: 4096 becomes 2048, and 1 stays 1.
        shortWriteNow_ = false;
        size = std::max<std::size_t>(1, size / 2);
    }
    return real_.pwrite(fd, data, size, offset);
}

// ---- PowerCutFileSystem ----

bool PowerCutFileSystem::refuses(bool) {
    // The first trigger is a number of calls. Negative values switch either trigger off, and once
    // cut_ is set each further call fails with EIO until the state is reset.
    if (!cut_ && cutAt_ >= 0 && calls_ >= cutAt_) cut_ = true;
    // The second trigger waits for a number of syncs, then lets thenCalls_ more calls pass. With
    // 2, the values 2 and 1 let two calls through and the third is cut. The decrement stands last
    // so that it starts only after those syncs.
    if (!cut_ && cutAfterSyncs_ >= 0 && syncs_ >= cutAfterSyncs_ && thenCalls_-- <= 0) cut_ = true;
    ++calls_;
    if (cut_) errno = EIO;
    return cut_;
}

// Must be called before the file is changed, because the size found at first touch is taken as the
// durable length.
PowerCutFileSystem::Unsynced& PowerCutFileSystem::stateOf(const std::string& path, int fd) {
    auto it = files_.find(path);
    if (it != files_.end()) return it->second;
    // First touched now: what is on disk so far counts as durable.
    struct stat info {};
    real_.fstat(fd, info);
    return files_[path] = Unsynced{static_cast<std::uint64_t>(info.st_size), {}};
}

// Saves the old content of the pages touched by the bytes from up to, but not including, to, so it
// must run before the real change. A write of 200 bytes at 4000 covers 4000 to 4200 and saves
// pages 0 and 1.
void PowerCutFileSystem::rememberPages(const std::string& path, int fd, off_t from, off_t to) {
    if (to <= from) return;
    Unsynced& state = stateOf(path, fd);
    for (std::uint64_t page = static_cast<std::uint64_t>(from) / kPage;
         page * kPage < static_cast<std::uint64_t>(to); ++page) {
        // Only the first change since the last sync counts; saving again would record unsynced
        // bytes as durable.
        if (state.syncedPages.count(page)) continue;
        std::vector<std::uint8_t> synced;
        // A page beyond the synced length is stored empty, as nothing durable was there. A last
        // page may be partial: with 5000 synced bytes, page 1 keeps 904.
        if (page * kPage < state.syncedLength) {
            synced.resize(
                static_cast<std::size_t>(std::min(kPage, state.syncedLength - page * kPage)));
            real_.pread(fd, synced.data(), synced.size(), static_cast<off_t>(page * kPage));
        }
        state.syncedPages[page] = std::move(synced);
    }
}

int PowerCutFileSystem::open(const std::string& path, int flags, mode_t mode) {
    struct stat info {};
    // Checked before opening, since open may create the file. It goes to real_ directly and so
    // does not count as a call.
    const bool existed = real_.lstat(path, info) == 0;
    const int fd = ForwardingFileSystem::open(path, flags, mode);
    if (fd < 0) return fd;
    if (!existed) {
        // The new name lasts only once its folder is synced, and the content only once the file
        // is; the two are tracked separately.
        created_.insert(path);
        files_[path] = Unsynced{0, {}};
    }
    return fd;
}
ssize_t PowerCutFileSystem::pwrite(int fd, const void* data, std::size_t size, off_t offset) {
    if (refuses(false)) return -1;
    rememberPages(paths_[fd], fd, offset, offset + static_cast<off_t>(size));
    return real_.pwrite(fd, data, size, offset);
}
int PowerCutFileSystem::sync(int fd) {
    if (refuses(false)) return -1;
    ++syncs_;
    // Durable from now on, without the cost of a real sync: the disk is simulated.
    struct stat info {};
    real_.fstat(fd, info);
    // Forgets the saved pages and takes the present size as durable. The file's name is not
    // covered; that needs syncFolder.
    files_[paths_[fd]] = Unsynced{static_cast<std::uint64_t>(info.st_size), {}};
    return 0;
}
int PowerCutFileSystem::truncate(int fd, off_t size) {
    if (refuses(false)) return -1;
    struct stat info {};
    real_.fstat(fd, info);
    // Saves the pages about to be cut off, the partly cut one included: shrinking from 10000 to
    // 5000 saves pages 1 and 2.
    rememberPages(paths_[fd], fd, size, info.st_size);
    return real_.truncate(fd, size);
}
int PowerCutFileSystem::link(const std::string& from, const std::string& to) {
    if (refuses(false)) return -1;
    const int result = real_.link(from, to);
    if (result == 0) {
        created_.insert(to);
        // Both names lead to the same data, but reboot works path by path, so the new name needs
        // its own copy of the notes.
        if (files_.count(from)) files_[to] = files_[from];
    }
    return result;
}
// Done as link and then unlink, each asking refuses again, so a cut can fall between them and
// leave both names in place.
int PowerCutFileSystem::rename(const std::string& from, const std::string& to) {
    if (refuses(false)) return -1;
    if (link(from, to) != 0) return -1;
    return unlink(from);
}
int PowerCutFileSystem::unlink(const std::string& path) {
    if (refuses(false)) return -1;
    // If the name was created since the last folder sync, dropping it from created_ is enough:
    // after a cut neither the creation nor the removal is left.
    if (created_.erase(path) == 0) {
        // The removal is undone by a power cut before the folder's sync: keep the bytes
        // the file would show then.
        std::vector<std::uint8_t> bytes = readAll(real_, path);
        const auto state = files_.find(path);
        if (state != files_.end()) {
            // Makes room for saved pages beyond the present end. A file with 8192 synced bytes,
            // truncated to 0 and then unlinked, is widened to 8192, gets pages 0 and 1 back and so
            // is kept whole.
            bytes.resize(std::max<std::size_t>(
                bytes.size(), static_cast<std::size_t>(state->second.syncedLength)));
            for (const auto& [page, synced] : state->second.syncedPages)
                std::copy(synced.begin(), synced.end(),
                          bytes.begin() + static_cast<std::ptrdiff_t>(page * kPage));
            bytes.resize(static_cast<std::size_t>(state->second.syncedLength));
        }
        removed_[path] = std::move(bytes);
    }
    files_.erase(path);
    return real_.unlink(path);
}
int PowerCutFileSystem::syncFolder(const std::string& folder) {
    if (refuses(false)) return -1;
    ++syncs_;
    // From here on, names created in this folder survive a cut and removals are final. The match
    // is on the exact folder text, and subfolders are not included.
    std::erase_if(created_, [&](const std::string& p) { return jet::folderOf(p) == folder; });
    std::erase_if(removed_,
                  [&](const auto& entry) { return jet::folderOf(entry.first) == folder; });
    return 0;
}
// Puts the disk into a state it could have after the cut. With keepNothing each unsynced page is
// lost; otherwise a coin toss decides page by page, as a disk may write pages in any order.
void PowerCutFileSystem::reboot(bool keepNothing) {
    std::bernoulli_distribution keep(0.5);
    for (const auto& [path, state] : files_) {
        jet::FileHandle fd(real_.open(path, O_RDWR | O_CLOEXEC, 0));
        if (!fd.valid()) continue;
        struct stat info {};
        real_.fstat(fd.get(), info);
        const auto current = static_cast<std::uint64_t>(info.st_size);
        std::uint64_t length = state.syncedLength;
        std::vector<std::uint64_t> lost;
        for (const auto& [page, synced] : state.syncedPages) {
            if (!keepNothing && keep(random_))
                length = std::max(length, std::min(current, (page + 1) * kPage));
            else
                lost.push_back(page);
        }
        // A second pass, because the final length must be known first. With 4096 synced bytes and
        // pages 1 and 2 added, keeping only page 2 gives a length of 12288, and page 1 is filled
        // with zeros.
        for (std::uint64_t page : lost) {
            std::vector<std::uint8_t> bytes = state.syncedPages.at(page);
            if (page * kPage >= length) continue;
            bytes.resize(static_cast<std::size_t>(std::min(kPage, length - page * kPage)), 0);
            jet::writeFully(fd.get(), bytes.data(), bytes.size(), static_cast<off_t>(page * kPage));
        }
        // Also removes lost pages past the final length, which the loop above skipped.
        real_.truncate(fd.get(), static_cast<off_t>(length));
    }
    // Created names go before removed files come back: a file removed and then created anew is in
    // both lists and must end with its old content.
    for (const std::string& path : created_) real_.unlink(path);
    for (const auto& [path, bytes] : removed_) writeAll(real_, path, bytes);
    forgetUnsynced();
}

// Rolls nothing back: what a process has written stays with the system when only the process dies.
void PowerCutFileSystem::processDied() { forgetUnsynced(); }

// Also disarms both triggers, so a new cut has to be set up. calls_ and syncs_ are left as they
// are.
void PowerCutFileSystem::forgetUnsynced() {
    files_.clear();
    created_.clear();
    removed_.clear();
    cut_ = false;
    cutAt_ = -1;
    cutAfterSyncs_ = -1;
}

}  // namespace jetwrite_test
