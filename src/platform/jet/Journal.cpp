#include "platform/jet/Journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

#include "platform/jet/Coding.h"
#include "platform/jet/CommitLock.h"
#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"

namespace jet {

namespace {

constexpr char kMagic[8] = {'T', 'S', 'J', 'R', 'N', 'L', '0', '2'};
constexpr std::size_t kHeaderSize = 36;
constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kSectorsPerPage = kPageSize / kSectorSize;
// Both record kinds start with a u32 page number. With 4096-byte pages an original takes 4100
// bytes and a written record 4 + 8 * 8 = 68.
constexpr std::size_t kOriginalSize = 4 + kPageSize;
constexpr std::size_t kWrittenSize = 4 + 8 * kSectorsPerPage;
constexpr std::size_t kChecksumSize = 8;
// A Jet 4 file never grows past 2 GiB, which bounds what a journal can announce.
constexpr std::uint32_t kMaxPages = 0x80000000u / kPageSize;

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ull;

// FNV-1a of the bytes, going on from `hash` (the hash of the bytes before them).
std::uint64_t fnv1a(const std::uint8_t* data, std::size_t size,
                    std::uint64_t hash = kFnvOffsetBasis) {
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string describe(int error) { return std::strerror(error); }

off_t pageOffset(std::uint32_t page) {
    return static_cast<off_t>(page) * static_cast<off_t>(kPageSize);
}

// The journal as read back: header fields and the bytes they describe.
struct Contents {
    std::vector<std::uint8_t> bytes;
    std::uint32_t pagesBefore = 0, pagesAfter = 0, originalCount = 0, writtenCount = 0;
    std::uint64_t inode = 0;

    // Records have a fixed size, so their place is plain arithmetic: with two originals,
    // original(1) starts at 36 + 4100 = 4136 and written(0) at 36 + 8200 = 8236. The pointers lead
    // into bytes and end with its next resize.
    const std::uint8_t* original(std::uint32_t i) const {
        return bytes.data() + kHeaderSize + i * kOriginalSize;
    }
    const std::uint8_t* written(std::uint32_t i) const {
        return bytes.data() + kHeaderSize + originalCount * kOriginalSize + i * kWrittenSize;
    }
};

[[noreturn]] void refuseJournal(const PageFile& database, const std::string& why) {
    database.fail("the rollback journal " + Journal::pathFor(database.path()) + " " + why);
}

// A journal we may read or write: a regular file of ours or of the database's owner.
void checkTrusted(const PageFile& database, int fd, const struct stat& databaseStatus) {
    struct stat info {};
    if (fileSystem().fstat(fd, info) != 0)
        refuseJournal(database, "cannot be examined (" + describe(errno) + ")");
    if (!S_ISREG(info.st_mode)) refuseJournal(database, "is not a regular file; remove it");
    if (info.st_uid != ::geteuid() && info.st_uid != databaseStatus.st_uid)
        refuseJournal(database, "belongs to another user and is not used; remove it");
}

[[noreturn]] void failToOpen(const PageFile& database, int error) {
    if (error == ELOOP) refuseJournal(database, "is a symbolic link and is not used; remove it");
    refuseJournal(database, "cannot be opened (" + describe(error) + ")");
}

// Opens the journal for reading; an invalid handle when there is none.
FileHandle openForReading(const PageFile& database) {
    // O_NOFOLLOW turns a symbolic link into ELOOP, which failToOpen explains, and O_NONBLOCK keeps
    // a named pipe from hanging the open before checkTrusted can refuse it.
    FileHandle fd(fileSystem().open(Journal::pathFor(database.path()),
                                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    if (!fd.valid()) {
        // Only a missing file counts as no journal. Any other failure throws, since going on could
        // mean reading a half-written database.
        if (errno == ENOENT) return {};
        failToOpen(database, errno);
    }
    checkTrusted(database, fd.get(), database.status());
    return fd;
}

// Absent covers a journal that is missing, too short or inconsistent and leads to nothing being
// done; NotForThisFile is a plausible header for a longer database and ends up as Foreign.
enum class Header { Absent, Usable, NotForThisFile };

// Reads and checks the header; the size it announces is bounded by the database's size.
Header readHeader(const PageFile& database, int fd, Contents& j) {
    j.bytes.resize(kHeaderSize);
    std::size_t got = 0;
    if (readFully(fd, j.bytes.data(), kHeaderSize, 0, got) != 0 || got < kHeaderSize)
        return Header::Absent;
    const std::uint8_t* h = j.bytes.data();
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0 || le32(h + 8) != kPageSize)
        return Header::Absent;
    j.pagesBefore = le32(h + 12);
    j.pagesAfter = le32(h + 16);
    j.originalCount = le32(h + 20);
    j.writtenCount = le32(h + 24);
    j.inode = le64(h + 28);
    // These limits come before any allocation by the announced counts: originals cannot outnumber
    // the old pages, nor written pages the new ones.
    if (j.pagesBefore > j.pagesAfter || j.pagesAfter > kMaxPages ||
        j.originalCount > j.pagesBefore || j.writtenCount > j.pagesAfter)
        return Header::Absent;
    // A commit never shortens the file, so its database holds at least pagesBefore pages.
    return j.pagesBefore > database.pageCount() ? Header::NotForThisFile : Header::Usable;
}

// The journal's contents when it is complete (right magic, sizes, checksum).
std::optional<Contents> readComplete(const PageFile& database, Header& header) {
    header = Header::Absent;
    FileHandle fd = openForReading(database);
    if (!fd.valid()) return std::nullopt;
    Contents j;
    header = readHeader(database, fd.get(), j);
    if (header != Header::Usable) return std::nullopt;
    // Two originals and three written pages give 36 + 8200 + 204 + 8 = 8448 bytes. Whatever
    // follows in the file is ignored, as it may be the tail of a longer journal from an earlier
    // commit.
    const std::size_t size = kHeaderSize + std::size_t{j.originalCount} * kOriginalSize +
                             std::size_t{j.writtenCount} * kWrittenSize + kChecksumSize;
    // Growing the vector keeps the header bytes already read, which the checksum covers too.
    j.bytes.resize(size);
    std::size_t got = 0;
    if (readFully(fd.get(), j.bytes.data() + kHeaderSize, size - kHeaderSize, kHeaderSize, got) !=
            0 ||
        got < size - kHeaderSize ||
        le64(j.bytes.data() + size - kChecksumSize) !=
            fnv1a(j.bytes.data(), size - kChecksumSize)) {
        header = Header::Absent;
        return std::nullopt;
    }
    return j;
}

bool sameSector(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, kSectorSize) == 0;
}
bool zeroSector(const std::uint8_t* a) {
    static const std::array<std::uint8_t, kSectorSize> zeros{};
    return sameSector(a, zeros.data());
}

// Compares the database with the commit the journal describes: Finished when it holds
// every written byte, Interrupted when each sector holds its original or written bytes,
// Foreign when it holds anything else.
Journal::Leftover compare(const PageFile& database, const Contents& j) {
    using Leftover = Journal::Leftover;
    if (j.inode != static_cast<std::uint64_t>(database.status().st_ino)) return Leftover::Foreign;
    const std::uint64_t length = database.byteSize();
    // Commits only append, so an interrupted one leaves any length from the old to the new, even
    // in mid-page: from 10 to 12 pages, 45000 bytes is still acceptable.
    if (length < std::uint64_t{j.pagesBefore} * kPageSize ||
        length > std::uint64_t{j.pagesAfter} * kPageSize)
        return Leftover::Foreign;
    std::map<std::uint32_t, const std::uint8_t*> originals;
    for (std::uint32_t i = 0; i < j.originalCount; ++i)
        originals[le32(j.original(i))] = j.original(i) + 4;
    bool finished = length == std::uint64_t{j.pagesAfter} * kPageSize;
    Page page{};
    for (std::uint32_t i = 0; i < j.writtenCount; ++i) {
        const std::uint8_t* record = j.written(i);
        const std::uint32_t number = le32(record);
        const auto original = originals.find(number);
        const bool appended = number >= j.pagesBefore;
        // An overwritten page must have an original and an appended one must not. With pagesBefore
        // 10, page 3 without an original gives false == false and page 11 with one gives true ==
        // true; both are rejected.
        if (number >= j.pagesAfter || appended == (original != originals.end()))
            return Leftover::Foreign;
        // Bytes past the end of the file then read as zeros, which is also how an appended sector
        // looks before it is written.
        page.fill(0);
        std::size_t got = 0;
        if (const int error =
                readFully(database.fd(), page.data(), kPageSize, pageOffset(number), got))
            database.fail("cannot read page " + std::to_string(number) + " (" + describe(error) +
                          ")");
        for (std::size_t s = 0; s < kSectorsPerPage; ++s) {
            const std::uint8_t* sector = page.data() + s * kSectorSize;
            // The test against got keeps the zero fill from passing for written data when the
            // commit writes zeros. If 1024 bytes were read, sectors 0 and 1 can count as written,
            // but sector 2 starts at 1024 and leaves the commit unfinished.
            if (fnv1a(sector, kSectorSize) == le64(record + 4 + 8 * s) && s * kSectorSize < got)
                continue;
            finished = false;
            // The old state of an appended sector is zeros, as no original was saved for it; an
            // overwritten sector must equal its saved bytes exactly.
            const bool asBefore = appended ? zeroSector(sector)
                                           : sameSector(sector, original->second + s * kSectorSize);
            if (!asBefore) return Leftover::Foreign;
        }
    }
    return finished ? Leftover::Finished : Leftover::Interrupted;
}

// Hands the contents back through j so that recover can restore from the same bytes that were
// judged. j is empty unless the journal was complete.
Journal::Leftover assess(const PageFile& database, std::optional<Contents>& j) {
    Header header = Header::Absent;
    j = readComplete(database, header);
    if (header == Header::NotForThisFile) return Journal::Leftover::Foreign;
    return j ? compare(database, *j) : Journal::Leftover::None;
}

void discard(const PageFile& database) {
    const std::string path = Journal::pathFor(database.path());
    // A journal that is already gone is the wanted result, so ENOENT is no error.
    if (fileSystem().unlink(path) != 0 && errno != ENOENT)
        database.fail("cannot remove the rollback journal " + path + ": " + describe(errno));
    // Should the removal not reach the disk, the journal found again is recognised as
    // finished or rolled back already, and handled again.
    fileSystem().syncFolder(folderOf(path));
}

void syncDatabase(const PageFile& database) {
    if (fileSystem().sync(database.fd()) != 0) database.fail("cannot sync: " + describe(errno));
}

// The order matters: originals back, appended pages cut off, sync, and only then the journal
// deleted. Deleting it earlier could leave mixed pages after a power cut with nothing to repair
// them from.
void restore(const PageFile& database, const Contents& j) {
    for (std::uint32_t i = 0; i < j.originalCount; ++i) {
        const std::uint8_t* record = j.original(i);
        if (const int error =
                writeFully(database.fd(), record + 4, kPageSize, pageOffset(le32(record))))
            database.fail("cannot write: " + describe(error));
    }
    if (fileSystem().truncate(database.fd(), pageOffset(j.pagesBefore)) != 0)
        database.fail("cannot cut the file back to its size before the commit: " + describe(errno));
    syncDatabase(database);
    discard(database);
}

[[noreturn]] void setAside(const PageFile& database) {
    const std::string path = Journal::pathFor(database.path());
    // Bounded: at most 100 names are tried.
    for (int n = 1; n <= 100; ++n) {
        const std::string aside = path + ".set-aside-" + std::to_string(n);
        struct stat info {};
        // lstat does not follow links, so even a dangling link counts as a taken name and is not
        // replaced by the rename.
        if (fileSystem().lstat(aside, info) == 0) continue;
        if (fileSystem().rename(path, aside) != 0) break;
        fileSystem().syncFolder(folderOf(path));
        database.fail(
            "the rollback journal beside the file was made for another file (a restored backup or "
            "a replaced file) and was not applied; it was set aside as " +
            aside + ". The database was not changed; open it again to go on");
    }
    refuseJournal(database, "was made for another file and was not applied; move it away by hand");
}

// Gives a journal the database's group and permission bits, so that it is readable by no
// one who cannot read the database.
void matchPermissions(const PageFile& database, int fd, const struct stat& databaseStatus) {
    struct stat info {};
    if (fileSystem().fstat(fd, info) != 0)
        refuseJournal(database, "cannot be examined (" + describe(errno) + ")");
    // Only read and write bits are carried over. A 0664 database whose group cannot be given to
    // the journal yields 0600, so that the journal's present group gains no access.
    mode_t wanted = databaseStatus.st_mode & 0666;
    if (info.st_gid != databaseStatus.st_gid &&
        fileSystem().fchown(fd, static_cast<uid_t>(-1), databaseStatus.st_gid) != 0)
        wanted &= 0600;  // not the database's group: only its owner may read it
    // Compares all mode bits, so a set-user-ID or execute bit on a kept journal is cleared as
    // well.
    if ((info.st_mode & 07777) != wanted && fileSystem().fchmod(fd, wanted) != 0)
        refuseJournal(database,
                      "cannot be given the database file's permissions (" + describe(errno) + ")");
}

// Writes a journal front to back through a buffer, so that a commit of any size needs
// memory for one buffer only, and keeps the checksum of what it wrote.
class JournalWriter {
public:
    JournalWriter(const PageFile& database, int fd) : database_(database), fd_(fd) {
        buffer_.reserve(kBufferSize);
    }

    void put(const std::uint8_t* data, std::size_t size) {
        hash_ = fnv1a(data, size, hash_);
        buffer_.insert(buffer_.end(), data, data + size);
        if (buffer_.size() >= kBufferSize) flush();
    }
    void putLe(std::uint64_t value, std::size_t bytes) {
        std::uint8_t encoded[8] = {};
        for (std::size_t i = 0; i < bytes; ++i)
            encoded[i] = static_cast<std::uint8_t>(value >> (8 * i));
        put(encoded, bytes);
    }
    // Appends the checksum of everything before it and writes what is left.
    void finish() {
        appendLe(buffer_, hash_, kChecksumSize);
        flush();
    }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;

    void flush() {
        if (const int error = writeFully(fd_, buffer_.data(), buffer_.size(), offset_))
            refuseJournal(database_, "cannot be written (" + describe(error) + ")");
        offset_ += static_cast<off_t>(buffer_.size());
        buffer_.clear();
    }

    const PageFile& database_;
    int fd_;
    off_t offset_ = 0;
    std::uint64_t hash_ = kFnvOffsetBasis;
    std::vector<std::uint8_t> buffer_;
};

void writeJournal(const PageFile& database, int fd, const CommitPages& commit) {
    std::uint32_t originalCount = 0;
    for (const CommitPages::Written& w : commit.pages) originalCount += w.hasOriginal ? 1 : 0;
    JournalWriter out(database, fd);
    out.put(reinterpret_cast<const std::uint8_t*>(kMagic), sizeof kMagic);
    out.putLe(kPageSize, 4);
    out.putLe(commit.pagesBefore, 4);
    out.putLe(commit.pagesAfter, 4);
    out.putLe(originalCount, 4);
    out.putLe(commit.pages.size(), 4);
    out.putLe(static_cast<std::uint64_t>(database.status().st_ino), 8);
    Page page{};
    for (std::size_t i = 0; i < commit.pages.size(); ++i) {
        if (!commit.pages[i].hasOriginal) continue;
        commit.bytesOf(i, true, page);
        out.putLe(commit.pages[i].number, 4);
        out.put(page.data(), kPageSize);
    }
    for (std::size_t i = 0; i < commit.pages.size(); ++i) {
        commit.bytesOf(i, false, page);
        out.putLe(commit.pages[i].number, 4);
        for (std::size_t s = 0; s < kSectorsPerPage; ++s)
            out.putLe(fnv1a(page.data() + s * kSectorSize, kSectorSize), 8);
    }
    out.finish();
}

}  // namespace

std::string Journal::pathFor(const std::string& databasePath) { return databasePath + "-journal"; }

void Journal::save(const PageFile& database, const CommitPages& commit) {
    const struct stat databaseStatus = database.status();
    // The journal file is kept between the commits of a session, so that only its first
    // creation needs the folder synced.
    const std::string path = pathFor(database.path());
    bool created = false;
    FileHandle fd(fileSystem().open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    if (!fd.valid() && errno == ENOENT) {
        // Owner-only until matchPermissions gives it the database's bits.
        fd =
            FileHandle(fileSystem().open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                         databaseStatus.st_mode & 0600));
        created = true;
    }
    if (!fd.valid()) failToOpen(database, errno);
    checkTrusted(database, fd.get(), databaseStatus);
    try {
        matchPermissions(database, fd.get(), databaseStatus);
        writeJournal(database, fd.get(), commit);
        if (fileSystem().sync(fd.get()) != 0)
            refuseJournal(database, "cannot be synced (" + describe(errno) + ")");
        if (created && fileSystem().syncFolder(folderOf(path)) != 0)
            refuseJournal(database, "cannot be made durable: its folder cannot be synced (" +
                                        describe(errno) + ")");
    } catch (...) {
        fd.reset();
        fileSystem().unlink(path);
        throw;
    }
}

void Journal::end(const PageFile& database) {
    FileHandle fd(fileSystem().open(pathFor(database.path()),
                                    O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    // Clearing the magic alone is enough for readHeader and mayNeedRecovery to see no commit, and
    // it leaves the file for the next save.
    const std::uint8_t zeros[sizeof kMagic] = {};
    // Not synced: should the write not reach the disk, the journal found after a power cut
    // is recognised as finished, since the database was synced before this. For the same
    // reason a journal that cannot be ended is no failure of the commit.
    if (fd.valid() && writeFully(fd.get(), zeros, sizeof zeros, 0) == 0) return;
    try {
        discard(database);
    } catch (const Error&) {}
}

// Takes the journal as this database's own and does not call compare, so originals go back even
// over a sector that holds neither its old nor its new bytes. Without a complete journal nothing
// is changed.
void Journal::rollBack(const PageFile& database) {
    Header header = Header::Absent;
    if (const std::optional<Contents> j = readComplete(database, header)) restore(database, *j);
}

void Journal::removeSpent(const PageFile& database) {
    // Any other verdict leaves the journal for recover to handle.
    if (inspect(database) == Leftover::None) discard(database);
}

Journal::Leftover Journal::inspect(const PageFile& database) {
    std::optional<Contents> j;
    return assess(database, j);
}

bool Journal::recover(const PageFile& database) {
    std::optional<Contents> j;
    switch (assess(database, j)) {
    case Leftover::None: return false;
    case Leftover::Finished:
        // Matching bytes may so far exist only in the system's cache, so they are synced while the
        // journal can still undo the commit.
        syncDatabase(database);
        discard(database);
        return false;
    // j is filled here, because only compare returns Interrupted and it runs on complete contents.
    case Leftover::Interrupted: restore(database, *j); return true;
    // setAside ends in an exception, so this case does not reach the return below.
    case Leftover::Foreign: setAside(database);
    }
    return false;
}

bool Journal::mayNeedRecovery(const std::string& databasePath) {
    FileHandle fd(fileSystem().open(Journal::pathFor(databasePath),
                                    O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
    // A journal that exists but cannot be opened answers true, so the caller goes on to the code
    // that reports why. A file shorter than the magic answers false.
    if (!fd.valid()) return errno != ENOENT;
    std::uint8_t magic[sizeof kMagic] = {};
    std::size_t got = 0;
    return readFully(fd.get(), magic, sizeof magic, 0, got) != 0 ||
           (got == sizeof magic && std::memcmp(magic, kMagic, sizeof magic) == 0);
}

namespace {

bool canWrite(const std::string& databasePath) {
    FileHandle fd(fileSystem().open(databasePath, O_RDWR | O_CLOEXEC | O_NONBLOCK, 0));
    // Only a lack of permission or a read-only file system counts as not writable. Other errors,
    // such as a missing file, are left to the opening that follows.
    return fd.valid() || (errno != EACCES && errno != EROFS && errno != EPERM);
}

}  // namespace

void recoverInterruptedCommit(const std::string& databasePath) {
    // Looks without a lock to keep the usual case cheap. The journal may belong to a commit still
    // running, so the verdict is made again under the lock in both branches below.
    if (!Journal::mayNeedRecovery(databasePath)) return;
    if (!canWrite(databasePath)) {
        // Wait for a commit that may still be running; what is left after it is a dead one.
        PageFile file(databasePath, OpenMode::ReadOnly);
        CommitLock shared(databasePath, CommitLock::Kind::Shared);
        switch (Journal::inspect(file)) {
        case Journal::Leftover::None:
        // A finished commit can be read as it stands; its journal stays for an opener that can
        // write.
        case Journal::Leftover::Finished: return;
        case Journal::Leftover::Interrupted:
            file.fail(
                "an interrupted change must be undone first: open the database once with write "
                "access");
        case Journal::Leftover::Foreign:
            refuseJournal(
                file,
                "was made for another file and is not applied; open the database once with "
                "write access to set it aside");
        }
        return;
    }
    PageFile file(databasePath, OpenMode::ReadWrite);
    // Held until the function returns, so no other process commits or recovers while pages are put
    // back.
    CommitLock lock(databasePath, CommitLock::Kind::Exclusive);
    Journal::recover(file);
}

}  // namespace jet
