#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TempFolder.h"
#include "platform/jet/Database.h"
#include "platform/jet/IndexPage.h"
#include "platform/jet/TableEditor.h"

namespace jetindex {

std::vector<std::uint8_t> fileBytes(const std::string& path);

// Lower-case hex digits of bytes, for readable key comparisons.
std::string hex(const std::string& bytes);

// Every local table of the file, system tables included, with its catalog name.
std::vector<jet::TableDefinition> allTables(jet::Database& db);

// The entries of one index as our reader finds them walking down from its root.
std::vector<jet::IndexEntry> indexEntries(jet::Database& db, const jet::TableDefinition& table,
                                          const jet::RealIndex& index);

// Page type byte of page n.
std::uint8_t pageType(jet::Database& db, std::uint32_t n);

// Runs body on a TableEditor of the user table inside one commit of the file at path.
void editTable(const std::string& path, const std::string& table,
               const std::function<void(jet::TableEditor&)>& body);

// Row counts the independent readers report for the table: mdb-json (mdbtools) and
// mdb-reader (npm, tests/oracles). nullopt, with the test failed, when the reader is not
// installed; throws when it fails on the file.
std::optional<std::size_t> mdbJsonRowCount(const std::string& path, const std::string& table);
std::optional<std::size_t> mdbReaderRowCount(const std::string& path, const std::string& table);

}  // namespace jetindex
