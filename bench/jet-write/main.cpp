// Writing benchmark: populate 100,000 clients in one commit; read them all with our engine
// and with mdb-export (the peer, measured in the same run); save one changed client, in
// place and moved, and count the pages each save writes. Prints figures; asserts nothing.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Database.h"
#include "platform/jet/TableWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The whole file is held in memory. A file that cannot be opened gives an empty image, against
// which pagesChanged counts each page of the other image as changed.
std::vector<char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages whose bytes differ between two images of the file (appended pages count).
std::size_t pagesChanged(const std::vector<char>& before, const std::vector<char>& after) {
    std::size_t changed = 0;
    for (std::size_t at = 0; at < std::max(before.size(), after.size()); at += 4096) {
        // Both bounds tests come before std::equal so that it cannot read past the shorter image.
        // With images of 8192 and 12288 bytes, the pages at 0 and 4096 are compared and the one at
        // 8192 counts as changed without being read.
        const bool same =
            at + 4096 <= before.size() && at + 4096 <= after.size() &&
            std::equal(before.begin() + at, before.begin() + at + 4096, after.begin() + at);
        changed += same ? 0 : 1;
    }
    return changed;
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty; 15 samples
// give the one at index 7, and an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The e-mail built here starts with "client" and at least one digit, which saveOneClient relies on
// when it replaces the first seven characters.
std::vector<jet::RowValues> clients(int count, int from) {
    std::vector<jet::RowValues> rows;
    for (int i = from; i < from + count; ++i)
        rows.push_back({jet::Value(), jet::Value("Client " + std::to_string(i)),
                        jet::Value("client" + std::to_string(i) + "@example.com")});
    return rows;
}

// saveOneClient fills this by position, so the order of the fields must match its return
// statement.
struct SaveFigures {
    double inPlaceMs = 0, movedMs = 0;
    std::size_t inPlacePages = 0, movedPages = 0;
};

// Saves one changed client `rounds` times (a different row each time), in place (same
// length) and moved (grown), timing each save and counting the pages it changed.
SaveFigures saveOneClient(const std::string& path, int rounds) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    // This snapshot is taken before any save and supplies both the row ids and the old values
    // handed to the writer. It stays correct because each round changes a row no earlier round has
    // touched.
    const std::vector<jet::Row> rows = db->readRows(db->table("tblClients"));
    jet::TableWriter writer(path);
    std::vector<double> inPlace, moved;
    std::vector<std::size_t> inPlacePages, movedPages;
    for (int r = 0; r < rounds; ++r) {
        // Spreads the rounds over the table, which must have more rows than rounds. With 1,000
        // rows and 15 rounds the step is 66, so the rows used are 1, 67 and so on up to 925.
        const jet::Row& row = rows[(rows.size() / static_cast<std::size_t>(rounds)) * r + 1];
        jet::RowValues same = row.values;
        same[2] = jet::Value("changed" + row.values[2].asText().substr(7));
        // The image is read before the clock starts, and the second one after the time is stored,
        // so reading the file is not part of the save's time.
        std::vector<char> before = bytesOf(path);
        auto start = Clock::now();
        writer.update("tblClients", row.id, row.values, same);
        inPlace.push_back(millisecondsSince(start));
        inPlacePages.push_back(pagesChanged(before, bytesOf(path)));

        jet::RowValues grown = same;
        grown[1] = jet::Value(row.values[1].asText() + std::string(200, '+'));
        before = bytesOf(path);
        start = Clock::now();
        // The old values are now those of the first save, not the snapshot's, because that is what
        // the file holds at this point.
        writer.update("tblClients", row.id, same, grown);
        moved.push_back(millisecondsSince(start));
        movedPages.push_back(pagesChanged(before, bytesOf(path)));
    }
    // Times are medians, so one slow save does not distort them, while page counts are the largest
    // seen in any round.
    return SaveFigures{median(inPlace), median(moved),
                       *std::max_element(inPlacePages.begin(), inPlacePages.end()),
                       *std::max_element(movedPages.begin(), movedPages.end())};
}

}  // namespace

int main() {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/jet-write-bench-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string small = std::string(folder) + "/small.mdb";
    const std::string path = std::string(folder) + "/clients.mdb";
    constexpr int kClients = 100000;

    jet::createDatabase(small);
    jet::TableWriter(small).insertMany("tblClients", clients(1000, 0));
    // The same saves on 1,000 rows give a baseline that shows whether the cost of one save grows
    // with the table.
    const SaveFigures smallSave = saveOneClient(small, 15);

    jet::createDatabase(path);
    auto start = Clock::now();
    // The time includes building the rows and constructing the writer as well as the insert.
    jet::TableWriter(path).insertMany("tblClients", clients(kClients, 0));
    const double populateMs = millisecondsSince(start);
    const auto fileBytes = std::filesystem::file_size(path);

    std::vector<double> ours, peer;
    for (int round = 0; round < 3; ++round) {
        start = Clock::now();
        // The file is opened anew in each round, so our time includes opening it, just as the
        // peer's includes starting the shell and mdb-export.
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const std::size_t count = db->readRows(db->table("tblClients")).size();
        ours.push_back(millisecondsSince(start));
        if (count != kClients) std::fprintf(stderr, "read %zu rows\n", count);
        start = Clock::now();
        const std::string command = "mdb-export '" + path + "' tblClients > /dev/null";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "mdb-export failed\n");
        peer.push_back(millisecondsSince(start));
    }
    // Runs after the reads because it changes and lengthens rows; the reads and the file size
    // above describe the table as populated.
    const SaveFigures save = saveOneClient(path, 15);

    std::printf("jet-write benchmark (%d clients, file %.1f MiB)\n", kClients,
                fileBytes / 1048576.0);
    std::printf("  populate, one commit:            %8.1f ms\n", populateMs);
    std::printf("  read all, our engine (median):   %8.1f ms\n", median(ours));
    std::printf("  read all, mdb-export (median):   %8.1f ms   ratio ours/mdb-export %.2f\n",
                median(peer), median(ours) / median(peer));
    std::printf(
        "  save one client in place:        %8.2f ms   pages written %zu (1,000 rows: %.2f ms, %zu "
        "pages)\n",
        save.inPlaceMs, save.inPlacePages, smallSave.inPlaceMs, smallSave.inPlacePages);
    std::printf(
        "  save one client, row moved:      %8.2f ms   pages written %zu (1,000 rows: %.2f ms, %zu "
        "pages)\n",
        save.movedMs, save.movedPages, smallSave.movedMs, smallSave.movedPages);
    std::filesystem::remove_all(folder);
    return 0;
}
