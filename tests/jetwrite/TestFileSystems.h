#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/jet/FileSystem.h"

namespace jetwrite_test {

// Passes every call to the real file system unless refuses() says that this call fails
// (with errno set). The test file systems below build on it.
class ForwardingFileSystem : public jet::FileSystem {
public:
    int open(const std::string& path, int flags, mode_t mode) override;
    int close(int fd) override;
    ssize_t pread(int fd, void* data, std::size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override;
    int sync(int fd) override;
    int truncate(int fd, off_t size) override;
    int fstat(int fd, struct stat& info) override;
    int stat(const std::string& path, struct stat& info) override;
    int lstat(const std::string& path, struct stat& info) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int link(const std::string& from, const std::string& to) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int syncFolder(const std::string& folder) override;
    int tryLock(int fd, LockKind kind, off_t offset) override;

protected:
    // Called once per call (close excepted: a descriptor must never leak).
    virtual bool refuses(bool isWrite) = 0;

    jet::FileSystem& real_ = jet::posixFileSystem();
    std::map<int, std::string> paths_;  // of the open descriptors
};

// Passes every call to the real file system, numbering the calls; one chosen call can be
// made to fail with an errno or, for a write, to write only half of its bytes. Counts the
// bytes read from each path.
class FaultyFileSystem : public ForwardingFileSystem {
public:
    enum class Fault { None, Errno, ShortWrite };

    // Call number `call` (counted from now, from 0) fails as given.
    void arm(int call, Fault fault, int error = 0);
    void disarm() { fault_ = Fault::None; }
    // Calls made since the last arm() or resetCount().
    int calls() const { return calls_; }
    void resetCount() { calls_ = 0; }
    bool fired() const { return fired_; }
    // Bytes read so far through descriptors opened on path.
    std::uint64_t bytesReadFrom(const std::string& path) const;

    ssize_t pread(int fd, void* data, std::size_t size, off_t offset) override;
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override;

private:
    bool refuses(bool isWrite) override;

    int calls_ = 0;
    int target_ = -1;
    Fault fault_ = Fault::None;
    int error_ = 0;
    bool fired_ = false;
    bool shortWriteNow_ = false;
    std::map<std::string, std::uint64_t> bytesRead_;
};

// Simulates a machine that loses power. Writes go to the real files, but each file's bytes
// since its last successful sync are remembered; so are folder entries created or removed
// since the folder's last sync. After cut() every call fails with EIO (the machine is
// dead); reboot() then puts the disk in a state the power cut could leave: every unsynced
// page of a file either lost or kept (chosen at random, so writes are torn at page
// boundaries; `keepNothing` loses them all), the file's length as synced unless a kept page
// lies beyond it, unsynced new entries gone and unsynced removals undone.
class PowerCutFileSystem : public ForwardingFileSystem {
public:
    explicit PowerCutFileSystem(std::uint64_t seed) : random_(seed) {}

    // Cuts the power when call number `call` (counted from now) is reached; -1 never.
    void cutAtCall(int call) { cutAt_ = call; }
    // Cuts the power `thenCalls` calls after the sync count reaches `syncs`; -1 never.
    void cutAfterSyncs(int syncs, int thenCalls = 0) {
        cutAfterSyncs_ = syncs;
        thenCalls_ = thenCalls;
    }
    bool isCut() const { return cut_; }
    int calls() const { return calls_; }
    // Sync calls made so far (the cut points of interest).
    int syncCalls() const { return syncs_; }
    void reboot(bool keepNothing);
    // The process died, the machine did not: every write stays; calls work again.
    void processDied();

    int open(const std::string& path, int flags, mode_t mode) override;
    ssize_t pwrite(int fd, const void* data, std::size_t size, off_t offset) override;
    int sync(int fd) override;
    int truncate(int fd, off_t size) override;
    int link(const std::string& from, const std::string& to) override;
    int rename(const std::string& from, const std::string& to) override;
    int unlink(const std::string& path) override;
    int syncFolder(const std::string& folder) override;

private:
    // The durable state of one file: its synced length and the synced bytes of each page
    // written since (absent: the page lay beyond the synced length).
    struct Unsynced {
        std::uint64_t syncedLength = 0;
        std::map<std::uint64_t, std::vector<std::uint8_t>> syncedPages;
    };
    bool refuses(bool isWrite) override;
    void forgetUnsynced();
    void rememberPages(const std::string& path, int fd, off_t from, off_t to);
    Unsynced& stateOf(const std::string& path, int fd);

    std::mt19937_64 random_;
    int calls_ = 0;
    int syncs_ = 0;
    int cutAt_ = -1;
    int cutAfterSyncs_ = -1;
    int thenCalls_ = 0;
    bool cut_ = false;
    std::map<std::string, Unsynced> files_;
    // Folder entries changed since the folder's last sync: created (to remove on reboot) and
    // removed (with their synced bytes, to put back).
    std::set<std::string> created_;
    std::map<std::string, std::vector<std::uint8_t>> removed_;
};

}  // namespace jetwrite_test
