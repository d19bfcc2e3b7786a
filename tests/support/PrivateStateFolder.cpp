#include "PrivateStateFolder.h"

#include <QByteArray>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {
namespace {

std::string& stateFolder() {
    static std::string folder;
    return folder;
}

void removeStateFolder() {
    std::error_code ignored;
    if (!stateFolder().empty()) std::filesystem::remove_all(stateFolder(), ignored);
}

}  // namespace

void usePrivateUserFolders() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tessaly-test-state-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();  // no test can run without one
    stateFolder() = pattern;
    qputenv("XDG_STATE_HOME", QByteArray::fromStdString(pattern));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(pattern + "/config"));
    std::atexit(removeStateFolder);
}

}  // namespace testsupport
