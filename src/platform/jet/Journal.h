#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/jet/PageFile.h"

namespace jet {

// The rollback journal of one commit: the original bytes of every page the commit
// overwrites, saved beside the database before the first page is written.
//
// Layout (little-endian), file <database>-journal:
//   0     8   "TSJRNL01"
//   8     u32 page size (4096)
//   12    u32 number of pages of the database before the commit
//   16    u32 number N of saved pages
//   20    N x (u32 page number, 4096 bytes original)
//   end   u64 FNV-1a checksum of all bytes before it
//
// Protocol of a commit (under the exclusive CommitLock): save() writes and syncs the journal
// (and the folder when the journal file is new); the commit writes its pages and syncs the
// database; invalidate() overwrites the magic, which ends the commit. The file itself stays
// for the next commit of the session and is removed by removeSpent() when the writer
// closes. A journal without a valid magic and checksum was cut short before the database
// was touched, or belongs to a finished commit, and is simply deleted; a complete one is
// rolled back: originals written back, the file cut to its old length, synced, journal
// deleted. Rolling back twice is harmless, so a crash during recovery is recovered by the
// next opener. Like SQLite's default, the end of a commit is not synced on its own: a
// crash right after a commit may undo that commit, never half of it.
class Journal {
public:
    static std::string pathFor(const std::string& databasePath);

    static void save(const std::string& databasePath, std::uint32_t pageCountBefore,
                     const std::vector<std::pair<std::uint32_t, const Page*>>& originals);
    static void invalidate(const std::string& databasePath);
    static void discard(const std::string& databasePath);
    // Deletes the journal file when it holds no commit to roll back (under the lock).
    static void removeSpent(const std::string& databasePath);

    // Rolls back a leftover journal through fd (open read-write on the database). The
    // caller holds the exclusive CommitLock. Returns true when pages were restored.
    static bool rollBack(const std::string& databasePath, int fd);
};

// For everyone who opens the database, before the first read: when a complete journal
// shows an interrupted commit, waits for the commit lock and rolls it back. An opener that cannot
// write the file gets Error ("... an interrupted change must be undone first: open it
// once with write access") instead of reading pages that may be half-written. A journal of
// a commit still running in another process only makes this wait until it ends.
void recoverInterruptedCommit(const std::string& databasePath);

}  // namespace jet
