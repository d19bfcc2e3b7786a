#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The independent readers that tests compare what the engine writes with: mdbtools'
// mdb-json and the npm package mdb-reader (tests/oracles). scripts/install-deps installs
// both, so a missing one is a broken test machine, never a reason to pass: a test that needs
// it fails, naming it.
enum class Oracle { MdbJson, MdbReader };

// tests/oracles: dump-table.mjs prints a table's rows as mdb-reader reads them.
std::filesystem::path oraclesFolder();

// Empty when `oracle` can run here; otherwise what is missing and how to install it.
std::string oracleMissing(Oracle oracle);

// True when `oracle` can run. Otherwise the running test fails with oracleMissing's reason,
// and the caller leaves out the step that needs it.
bool oracleReady(Oracle oracle);

}  // namespace testsupport
