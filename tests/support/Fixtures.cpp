#include "Fixtures.h"

#include <algorithm>

namespace testsupport {

std::filesystem::path fixtureFolder() { return TESSALY_TEST_FIXTURES; }

std::filesystem::path fixturePath(const std::string& name) { return fixtureFolder() / name; }

std::vector<std::filesystem::path> allFixtures() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(fixtureFolder()))
        if (entry.path().extension() == ".mdb") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace testsupport
