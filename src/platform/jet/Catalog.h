#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/PageFile.h"
#include "platform/jet/RowId.h"

namespace jet {

// The catalog: the rows of MSysObjects, whose table definition is always on page 2.
// A local table has Type 1, Id = its TDEF page, ParentId = 0x0F000001 ("Tables");
// Flags with 0x80000000 or 0x00000002 set mark a system or hidden system table.
struct CatalogEntry {
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::string name;
    std::int32_t type = 0;
    std::uint32_t flags = 0;
    RowId rowId;

    static constexpr std::int32_t kTypeLocalTable = 1;
    static constexpr std::int32_t kTablesContainer = 0x0F000001;
    static constexpr std::uint32_t kSystemFlags = 0x80000002;

    bool isLocalTable() const { return type == kTypeLocalTable && parentId == kTablesContainer; }
    bool isUserTable() const { return isLocalTable() && (flags & kSystemFlags) == 0; }
    std::uint32_t tdefPage() const { return static_cast<std::uint32_t>(id) & 0x00FFFFFF; }
};

class Catalog {
public:
    static constexpr std::uint32_t kSystemObjectsPage = 2;

    // Reads every live MSysObjects row. Throws Error when MSysObjects cannot be read.
    static Catalog read(const PageFile& file);

    const std::vector<CatalogEntry>& entries() const& { return entries_; }
    // By value on a temporary, so that `for (auto& e : db.catalog().entries())` is safe.
    std::vector<CatalogEntry> entries() && { return std::move(entries_); }
    // The local table of that name (case-insensitive), or nullptr.
    const CatalogEntry* findTable(const std::string& name) const;
    // Names of user tables, in catalog order.
    std::vector<std::string> userTableNames() const;

private:
    std::vector<CatalogEntry> entries_;
};

}  // namespace jet
