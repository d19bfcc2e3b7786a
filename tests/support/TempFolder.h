#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when
// the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }
    // A writable copy of the test file of that name (see Fixtures.h), in this folder.
    std::filesystem::path copyOfFixture(const std::string& name) const;

private:
    std::filesystem::path path_;
};

}  // namespace testsupport
