#include "platform/jet/TableWriter.h"

#include "platform/jet/Catalog.h"
#include "platform/jet/Error.h"
#include "platform/jet/PageAllocator.h"
#include "platform/jet/TableEditor.h"
#include "platform/jet/TableReader.h"
#include "platform/jet/WriteSession.h"

namespace jet {

namespace {

// The user table of that name, read now (under the commit lock).
TableDefinition userTable(PageFile& file, const std::string& name) {
    const Catalog catalog = Catalog::read(file);
    const CatalogEntry* entry = catalog.findTable(name);
    if (!entry) file.fail("no table named " + name);
    if (!entry->isUserTable()) file.fail(entry->name + " is a system table and cannot be changed");
    TableDefinition table = TableDefinition::read(file, entry->tdefPage());
    table.name = entry->name;
    return table;
}

template <typename Body>
void editTable(WriteSession& session, const std::string& name, Body body) {
    session.commit([&](PageTransaction& tx) {
        PageAllocator allocator(tx);
        TableEditor editor(tx, allocator, userTable(session.file(), name));
        body(editor);
        editor.finish();
    });
}

}  // namespace

TableWriter::TableWriter(const std::string& path)
    : session_(std::make_unique<WriteSession>(path)) {}

TableWriter::~TableWriter() = default;

const std::string& TableWriter::path() const { return session_->path(); }

InsertedRow TableWriter::insert(const std::string& table, const RowValues& values) {
    return insertMany(table, {values}).front();
}

std::vector<InsertedRow> TableWriter::insertMany(const std::string& table,
                                                 const std::vector<RowValues>& rows) {
    std::vector<InsertedRow> inserted;
    editTable(*session_, table, [&](TableEditor& editor) {
        inserted.clear();
        inserted.reserve(rows.size());
        for (const RowValues& values : rows) inserted.push_back(editor.insert(values));
    });
    return inserted;
}

void TableWriter::appendMany(const std::string& table, const std::vector<RowValues>& rows) {
    editTable(*session_, table, [&](TableEditor& editor) {
        for (const RowValues& values : rows) editor.append(values);
    });
}

void TableWriter::appendChosen(const std::string& table, const AppendChooser& choose) {
    editTable(*session_, table, [&](TableEditor& editor) {
        TableReader current(session_->file(), editor.table());
        choose(editor.table(), current, [&](const RowValues& values) { editor.append(values); });
    });
}

RowId TableWriter::update(const std::string& table, RowId id, const RowValues& seen,
                          const RowValues& values) {
    RowId result;
    editTable(*session_, table,
              [&](TableEditor& editor) { result = editor.update(id, seen, values); });
    return result;
}

void TableWriter::remove(const std::string& table, RowId id, const RowValues& seen) {
    editTable(*session_, table, [&](TableEditor& editor) { editor.remove(id, seen); });
}

}  // namespace jet
