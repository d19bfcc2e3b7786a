// libFuzzer target: any bytes as a database file must give rows or a jet::Error, never a
// crash, a hang or a read outside a buffer (AddressSanitizer watches the last).
//
// Build (clang only) and run for 60 seconds, seeded with the test files:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTESSALY_FUZZ=ON
//   cmake --build build-fuzz --target jet_read_fuzz
//   mkdir -p /tmp/jet-corpus && cp tests/jet/data/*.mdb /tmp/jet-corpus/
//   build-fuzz/tests/jet/jet_read_fuzz -max_total_time=60 -max_len=262144 -timeout=10 \
//       -rss_limit_mb=2048 /tmp/jet-corpus
// or `ctest -L fuzz` in that build folder, which does the same on a fresh corpus.

#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/jet/Database.h"

namespace {

// The input as a file without touching the disk: a memory file reached through /proc.
class MemoryFile {
public:
    MemoryFile(const std::uint8_t* data, std::size_t size) {
        fd_ = ::memfd_create("jet-fuzz", MFD_CLOEXEC);
        std::size_t done = 0;
        while (fd_ >= 0 && done < size) {
            const ssize_t n = ::write(fd_, data + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
    }
    ~MemoryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    int fd_ = -1;
};

void readAll(const std::string& path) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    for (const jet::CatalogEntry& entry : db->catalog().entries()) {
        if (!entry.isLocalTable()) continue;
        const jet::TableDefinition table = db->table(entry.name);
        std::size_t rows = 0;
        jet::TableReader reader(db->file(), table);
        reader.scan([&](const jet::RowId& id, const std::vector<jet::Value>&) {
            // Reading a row by its id takes the other path through the pages.
            if (rows++ < 4) reader.readRow(id);
            return true;
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFile file(data, size);
    if (!file.ok()) return 0;
    try {
        readAll(file.path());
    } catch (const jet::Error&) {
        // The expected outcome for damaged input.
    }
    return 0;
}
