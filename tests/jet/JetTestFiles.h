#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace jettest {

// The folder of the Access files these tests read (set by CMake).
std::filesystem::path fixtureDir();
std::filesystem::path fixture(const std::string& name);
std::vector<std::filesystem::path> allFixtures();

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

std::vector<std::uint8_t> readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Opens path and reads every local table (user and system) with every row; returns the
// number of rows read. Lets jet::Error pass.
std::size_t readEverything(const std::string& path);

}  // namespace jettest
