#pragma once

#include "Fixtures.h"
#include "TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Test files are found and copied with Fixtures.h and TempFolder.h of the test support.
namespace jettest {

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Opens path and reads every local table (user and system) with every row; returns the
// number of rows read. Lets jet::Error pass.
std::size_t readEverything(const std::string& path);

}  // namespace jettest
