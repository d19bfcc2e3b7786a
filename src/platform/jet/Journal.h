#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/jet/PageFile.h"

namespace jet {

// What one commit is about to write: every page, ascending, whether it has an original (a
// page the commit overwrites; not one it appends), and where its bytes are read from: the
// pages of a large commit are not all in memory.
struct CommitPages {
    struct Written {
        std::uint32_t number = 0;
        bool hasOriginal = false;
    };
    std::uint32_t pagesBefore = 0;
    std::uint32_t pagesAfter = 0;
    std::vector<Written> pages;
    // Puts the original (original = true) or the new bytes of pages[i] into out.
    std::function<void(std::size_t i, bool original, Page& out)> bytesOf;
};

// The rollback journal of one commit, saved beside the database (<database>-journal) before
// the first page is written: the original bytes of every page the commit overwrites, and a
// fingerprint of what the commit writes.
//
// Layout (little-endian):
//   0     8   "TSJRNL02"
//   8     u32 page size (4096)
//   12    u32 pages of the database before the commit
//   16    u32 pages after the commit
//   20    u32 number N of saved originals
//   24    u32 number M of written pages
//   28    u64 inode number of the database file
//   36    N x (u32 page number, 4096 bytes original)
//         M x (u32 page number, 8 x u64 FNV-1a of each 512-byte sector as written)
//   end   u64 FNV-1a checksum of all bytes before it
//
// Protocol of a commit (under the exclusive CommitLock): save() writes and syncs the journal
// (and the folder when the journal file is new); the commit writes its pages and syncs the
// database; end() overwrites the magic, unsynced. The file itself stays for the next commit
// of the session and is removed by removeSpent() when the writer closes.
//
// What a journal left behind means is decided from the database itself, so that a finished
// commit survives a power cut even when end() never reached the disk:
//   - no valid magic, or a checksum that fails: cut short before the database was touched,
//     or ended: nothing to do;
//   - the database is not the file it was made for (another inode, a length outside the
//     commit's, or a listed sector holding neither its original nor its written bytes, as a
//     restored backup does): set aside as <journal>.set-aside-<n>, never applied;
//   - every listed page holds its written bytes and the file has the commit's length: the
//     commit finished; the database is synced and the journal deleted;
//   - otherwise the commit was interrupted: originals written back, the file cut to its old
//     length, synced, journal deleted. Rolling back twice is harmless, so a crash during
//     recovery is recovered by the next opener.
//
// Security: the journal holds the same data as the database, so it is created with the
// database's permission bits and group, never through a symbolic link, and a journal owned
// by a user other than the current one and the database's owner is refused. A journal is
// read only up to the size its header announces, which the database's size bounds.
class Journal {
public:
    static std::string pathFor(const std::string& databasePath);

    static void save(const PageFile& database, const CommitPages& commit);
    static void end(const PageFile& database);
    // Rolls back this process's own commit after its writes failed (exclusive lock held).
    static void rollBack(const PageFile& database);
    // Deletes the journal file when it holds no commit to roll back (exclusive lock held).
    static void removeSpent(const PageFile& database);

    enum class Leftover { None, Finished, Interrupted, Foreign };
    // What the journal beside database means for it now (see above). Throws Error when the
    // journal is a symbolic link, not a regular file, or another user's.
    static Leftover inspect(const PageFile& database);
    // Acts on what inspect() finds: rolls back an interrupted commit, finishes a finished
    // one, sets a foreign journal aside and throws Error saying so. database is open
    // read-write and the caller holds the exclusive CommitLock. Returns true when pages
    // were restored.
    static bool recover(const PageFile& database);

    // True when the journal beside the database may hold a commit (its magic is that of an
    // unended one) or is one to refuse: one small read in the usual case.
    static bool mayNeedRecovery(const std::string& databasePath);
};

// For everyone who opens the database, before the first read, and for readers that meet a
// dead writer's journal: waits for the commit lock and recovers (Journal::recover). An
// opener that cannot write the file gets Error ("... an interrupted change must be undone
// first: open it once with write access") instead of reading pages that may be
// half-written. A journal of a commit still running in another process only makes this wait
// until it ends.
void recoverInterruptedCommit(const std::string& databasePath);

}  // namespace jet
