#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/jet/PageFile.h"
#include "platform/jet/TableDefinition.h"

namespace jet {

// What a new table definition holds, for the database creator. Columns are listed in the
// order they are stored; one logical index per real index, with the same number.
struct NewColumn {
    std::string name;
    std::uint8_t typeCode = 0;
    std::uint16_t number = 0;
    std::uint16_t varIndex = 0;     // variable columns
    std::uint16_t fixedOffset = 0;  // fixed columns
    std::uint16_t length = 0;
    std::uint8_t flags = 0;       // ColumnFlag bits
    std::uint8_t extraFlags = 0;  // 0x01 Unicode compression
};

struct NewIndex {
    std::string name;
    std::vector<std::uint16_t> columns;  // column numbers, ascending order each
    std::uint8_t flags = 0;              // IndexFlag bits | 0x80
    std::uint8_t indexType = 0;          // 1 primary key, 0 plain
    std::uint32_t rootPage = 0;
    UsageMapRef pagesMap;
    std::uint32_t uniqueEntries = 0;
};

struct NewLongValueMaps {
    std::uint16_t columnNumber = 0;
    UsageMapRef ownedPages;
    UsageMapRef freePages;
};

struct NewTable {
    bool system = false;
    std::uint32_t rowCount = 0;
    std::uint32_t autoNumber = 0;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumns = 0;
    UsageMapRef ownedPages;
    UsageMapRef freePages;
    std::vector<NewColumn> columns;
    std::vector<NewIndex> indexes;
    std::vector<NewLongValueMaps> longValueMaps;
};

// A one-page TDEF (layout in TableDefinition.h). Throws Error when it does not fit.
Page buildTableDefinitionPage(const NewTable& table);

}  // namespace jet
