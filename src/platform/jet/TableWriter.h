#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/jet/RowId.h"
#include "platform/jet/Value.h"

namespace jet {

class TableReader;
class WriteSession;
struct TableDefinition;

// Values of one row, one per column of the table, in the order in which the reader lists
// the table's columns (Database.h). A column the caller does not know keeps its stored
// bytes on update whatever value stands here; on insert it is written as null.
using RowValues = std::vector<Value>;

struct InsertedRow {
    RowId id;          // where the row lives (its identity for update/remove)
    RowValues values;  // the values as stored: AutoNumber assigned, texts as written
};

// Changes rows of the tables of one database file.
//
// The file stays shared: other processes (other instances of this program) may read and
// change it at the same time. Every public operation is one commit:
//   1. take an exclusive lock for the commit (a byte-range lock on the database file, at
//      an offset Access does not use), refusing to write while an Access lock file (.ldb)
//      shows the file in use by Access, or when the path no longer names the file this
//      writer opened (replaced by a rename, or removed);
//   2. read the pages it needs again from the file, since another process may have
//      changed them since anything was cached;
//   3. for update and remove: check that the stored row still holds the values the caller's
//      snapshot saw, else throw Error with "the record was changed or removed by another
//      user";
//   4. check everything that could refuse the write (text longer than its column, a value
//      of the wrong kind, an index key that cannot be encoded, a duplicate unique key)
//      before the first byte is written;
//   5. save the originals of the pages it overwrites in a rollback journal beside the file
//      (path + "-journal", Journal.h), sync it, write the pages, sync the file, end the
//      journal by overwriting its magic; the journal file itself is kept for the writer's
//      next commit and removed when the writer closes;
//   6. release the lock.
// A failed operation leaves the file as it was. Once an operation returns, its change
// survives a crash or a power cut. A process killed during step 5 leaves the journal, which
// the next writer, or any reader that meets it, deals with before reading: a commit cut
// short is rolled back, so the file reads as before it; one whose pages all reached the file
// is kept.
//
// Errors are jet::Error with a message a user can act on (UTF-8), e.g.
//   "<path>: the database file is read-only"
//   "<path>: the database is in use by Microsoft Access (lock file <ldb> exists)"
//   "<path>: the record was changed or removed by another user"
//   "<path>: text too long for column FullName of tblClients (256 characters, at most 255)"
class TableWriter {
public:
    // Opens path for writing; rolls back a journal left by an interrupted commit. Throws
    // Error when the file or its folder is read-only, is not a Jet 4 database, or its pages
    // are encrypted.
    explicit TableWriter(const std::string& path);
    ~TableWriter();
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    const std::string& path() const;

    // Appends a row. An AutoNumber column's value is ignored and assigned by the database.
    InsertedRow insert(const std::string& table, const RowValues& values);

    // Appends many rows in one commit (all or none).
    std::vector<InsertedRow> insertMany(const std::string& table,
                                        const std::vector<RowValues>& rows);
    // The same for loads that need nothing back: the rows are not read again.
    void appendMany(const std::string& table, const std::vector<RowValues>& rows);

    // Appends, in one commit, rows that depend on what the table holds: `choose` runs under
    // the commit lock, after the pages are read anew, with the table's definition and a
    // reader of the table as it is now, and passes each row to append to `append`. No other writer
    // can commit between the reading and the writing, so a rule such as "no address twice" holds
    // across processes. `choose` reads through the reader before its first append (the reader sees
    // the file, not the rows appended); a throw from it leaves the file unchanged.
    using AppendChooser =
        std::function<void(const TableDefinition& definition, TableReader& current,
                           const std::function<void(const RowValues&)>& append)>;
    void appendChosen(const std::string& table, const AppendChooser& choose);

    // Replaces the row at id. `seen` is the row as the caller's snapshot read it; `values`
    // the new values (the AutoNumber column cannot change). Returns the row's RowId after
    // the update (the same: a row that no longer fits in place moves, and its original slot
    // keeps pointing at it).
    RowId update(const std::string& table, RowId id, const RowValues& seen,
                 const RowValues& values);

    // Deletes the row at id, after the same check against `seen`.
    void remove(const std::string& table, RowId id, const RowValues& seen);

private:
    std::unique_ptr<WriteSession> session_;
};

}  // namespace jet
