#include "platform/jet/Catalog.h"

#include "platform/jet/Error.h"
#include "platform/jet/TableDefinition.h"
#include "platform/jet/TableReader.h"

namespace jet {

namespace {

std::size_t requireColumn(const PageFile& file, const TableDefinition& t, const char* name) {
    const int index = t.columnIndex(name);
    if (index < 0) file.fail(std::string("damaged catalog: MSysObjects has no column ") + name);
    return static_cast<std::size_t>(index);
}

std::int64_t intOr(const Value& v, std::int64_t fallback) {
    return v.isInt() ? v.asInt() : fallback;
}

}  // namespace

Catalog Catalog::read(const PageFile& file) {
    TableDefinition objects = TableDefinition::read(file, kSystemObjectsPage);
    objects.name = "MSysObjects";
    const std::size_t id = requireColumn(file, objects, "Id");
    const std::size_t parentId = requireColumn(file, objects, "ParentId");
    const std::size_t name = requireColumn(file, objects, "Name");
    const std::size_t type = requireColumn(file, objects, "Type");
    const std::size_t flags = requireColumn(file, objects, "Flags");

    Catalog catalog;
    TableReader reader(file, objects);
    reader.scan([&](const RowId& rowId, const std::vector<Value>& values) {
        CatalogEntry entry;
        entry.id = static_cast<std::int32_t>(intOr(values[id], 0));
        entry.parentId = static_cast<std::int32_t>(intOr(values[parentId], 0));
        entry.name = values[name].isText() ? values[name].asText() : std::string();
        entry.type = static_cast<std::int32_t>(intOr(values[type], 0));
        entry.flags = static_cast<std::uint32_t>(intOr(values[flags], 0));
        entry.rowId = rowId;
        catalog.entries_.push_back(std::move(entry));
        return true;
    });
    return catalog;
}

const CatalogEntry* Catalog::findTable(const std::string& wanted) const {
    for (const CatalogEntry& e : entries_)
        if (e.isLocalTable() && sameName(e.name, wanted)) return &e;
    return nullptr;
}

std::vector<std::string> Catalog::userTableNames() const {
    std::vector<std::string> names;
    for (const CatalogEntry& e : entries_)
        if (e.isUserTable()) names.push_back(e.name);
    return names;
}

}  // namespace jet
