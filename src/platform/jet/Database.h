#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/jet/Catalog.h"
#include "platform/jet/CommitLock.h"
#include "platform/jet/DatabaseHeader.h"
#include "platform/jet/Error.h"
#include "platform/jet/PageFile.h"
#include "platform/jet/RowId.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/TableReader.h"
#include "platform/jet/Value.h"

namespace jet {

// An open Access (Jet 4, .mdb) database file.
//
// The file is opened shared (never exclusively): other processes may read and change it
// meanwhile. Nothing is cached between calls: table(), tableNames() and the row readers
// read the current pages each time, so a caller sees others' committed changes on its next
// call. Every failure throws Error naming the file and the reason; a damaged or hostile
// file gives an Error, never a crash or an endless loop.
//
// Typical use:
//   auto db = jet::Database::open("/data/clients.mdb", jet::OpenMode::ReadOnly);
//   jet::TableDefinition clients = db->table("tblClients");
//   db->scan(clients, [&](const jet::RowId& id, const std::vector<jet::Value>& values) {
//       ...; return true;  // false stops the scan
//   });
class Database {
public:
    // Opens path. Refuses non-databases, Access 97 (Jet 3) and .accdb (ACE) files, and
    // encrypted databases, with an Error that names the file and the reason. A database
    // password does not prevent reading (it is only checked by the Access engine).
    static std::unique_ptr<Database> open(const std::string& path, OpenMode mode);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Releases the file. Later calls other than isOpen()/path()/close() throw Error.
    void close();
    bool isOpen() const { return file_ != nullptr; }

    const std::string& path() const { return path_; }
    OpenMode mode() const { return mode_; }
    const DatabaseHeader& header() const { return header_; }

    // The page file, for the writer and for tools. Throws Error when closed.
    PageFile& file();

    // The shared commit lock, for a caller that reads several things as one snapshot
    // (nothing commits while it lives). Every read below takes it on its own as well. A
    // journal found under it was left by a writer that died mid-commit (a live one holds
    // the exclusive lock for its whole commit), so its half-written pages are recovered
    // first; hours-long sessions thus never read half a commit.
    std::unique_ptr<CommitLock> lockSnapshot();

    // The catalog (MSysObjects), read now.
    Catalog catalog();
    // Names of the user tables, in catalog order.
    std::vector<std::string> tableNames();
    bool hasTable(const std::string& name);
    // The table's definition, read now; the name is matched case-insensitively and the
    // result carries the name as the catalog spells it. Throws Error when there is no such
    // table or its definition is damaged.
    TableDefinition table(const std::string& name);

    // Row access (see TableReader for the order and the handling of moved rows).
    void scan(const TableDefinition& table, const TableReader::Visitor& visit);
    std::vector<Row> readRows(const TableDefinition& table);
    // The row's current values; nullopt when it has been deleted or never existed.
    std::optional<std::vector<Value>> readRow(const TableDefinition& table, RowId id);

private:
    Database(std::string path, OpenMode mode);

    std::string path_;
    OpenMode mode_;
    std::unique_ptr<PageFile> file_;
    DatabaseHeader header_;
};

}  // namespace jet
