#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TempFolder.h"
#include "platform/jet/TableWriter.h"

namespace jetwrite_test {

using testsupport::TempFolder;

// The rows of table in canonical form (sorted JSON lines) as one reader sees them:
// "ours", "mdb-json" or "mdb-reader"; only the given columns when any are given. Fails
// the test when the reader fails or is not installed.
std::string rowsAsReadBy(const std::string& reader, const std::string& path,
                         const std::string& table, const std::vector<std::string>& columns = {});

// Asserts that all three readers see the same rows; returns our engine's lines.
std::string expectReadersAgree(const std::string& path, const std::string& table,
                               const std::vector<std::string>& columns = {});

// The problems `checkDatabase` finds, joined by newlines (empty when sound).
std::string integrityProblems(const std::string& path);

// Current rows of a table through the reader (id and values), in scan order.
struct TableRows {
    std::vector<jet::RowId> ids;
    std::vector<jet::RowValues> values;
};
TableRows readTable(const std::string& path, const std::string& table);

// Values for tblClients in its column order (ID, FullName, Email); ID is assigned.
jet::RowValues client(const std::string& fullName, const std::string& email);

std::vector<std::uint8_t> fileBytes(const std::string& path);

}  // namespace jetwrite_test
