#include "TempFolder.h"

#include "Fixtures.h"

#include <stdlib.h>
#include <stdexcept>

namespace testsupport {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessaly-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder under " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// The test files are read-only in some checkouts; a copy is there to be changed.
std::filesystem::path TempFolder::copyOfFixture(const std::string& name) const {
    const std::filesystem::path target = file(name);
    std::filesystem::copy_file(fixturePath(name), target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    return target;
}

}  // namespace testsupport
