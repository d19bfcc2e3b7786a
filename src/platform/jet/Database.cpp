#include "platform/jet/Database.h"

#include "platform/jet/Journal.h"

namespace jet {

Database::Database(std::string path, OpenMode mode) : path_(std::move(path)), mode_(mode) {}

Database::~Database() = default;

std::unique_ptr<Database> Database::open(const std::string& path, OpenMode mode) {
    std::unique_ptr<Database> db(new Database(path, mode));
    // A commit cut short by a crash is undone before anything is read.
    recoverInterruptedCommit(path);
    db->file_ = std::make_unique<PageFile>(path, mode);
    db->header_ = DatabaseHeader::read(*db->file_);
    return db;
}

void Database::close() { file_.reset(); }

PageFile& Database::file() {
    if (!file_) throw Error(path_, "the database is closed");
    return *file_;
}

std::unique_ptr<CommitLock> Database::lockSnapshot() {
    // Bounded: one recovery, then the read goes on or fails.
    for (int attempt = 0;; ++attempt) {
        auto lock = std::make_unique<CommitLock>(path_, CommitLock::Kind::Shared);
        if (!Journal::mayNeedRecovery(path_)) return lock;
        const Journal::Leftover left = Journal::inspect(file());
        if (left == Journal::Leftover::None || left == Journal::Leftover::Finished) return lock;
        if (attempt > 0)
            throw Error(path_, "an interrupted change beside the file could not be undone");
        lock.reset();
        recoverInterruptedCommit(path_);
    }
}

// Reads hold the shared commit lock, so that they never see a commit half-written.
Catalog Database::catalog() {
    const auto lock = lockSnapshot();
    return Catalog::read(file());
}

std::vector<std::string> Database::tableNames() { return catalog().userTableNames(); }

bool Database::hasTable(const std::string& name) { return catalog().findTable(name) != nullptr; }

TableDefinition Database::table(const std::string& name) {
    const Catalog entries = catalog();
    const CatalogEntry* entry = entries.findTable(name);
    if (!entry) throw Error(path_, "no table named " + name);
    const auto lock = lockSnapshot();
    TableDefinition definition = TableDefinition::read(file(), entry->tdefPage());
    definition.name = entry->name;
    return definition;
}

void Database::scan(const TableDefinition& table, const TableReader::Visitor& visit) {
    const auto lock = lockSnapshot();
    TableReader(file(), table).scan(visit);
}

std::vector<Row> Database::readRows(const TableDefinition& table) {
    const auto lock = lockSnapshot();
    return TableReader(file(), table).readAll();
}

std::optional<std::vector<Value>> Database::readRow(const TableDefinition& table, RowId id) {
    const auto lock = lockSnapshot();
    return TableReader(file(), table).readRow(id);
}

}  // namespace jet
