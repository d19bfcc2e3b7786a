// Processes sharing one file: commits are serialised by the commit lock, nothing is lost,
// and a change made from an outdated snapshot is refused.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Error.h"

namespace jetwrite_test {
namespace {

// Runs body in a child process; returns its exit status (0 = body returned normally).
pid_t inChild(const std::function<void()>& body) {
    // The parent gets the pid back at once, while body may still be running; exitStatus waits for
    // it. Two calls in a row therefore give two children working at the same time.
    const pid_t pid = ::fork();
    // The child must leave through _exit: returning would make it carry on with the parent's
    // remaining tests, and a plain exit would run the parent's exit handlers and flush its copied
    // output buffers.
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            status = 1;
        }
        ::_exit(status);
    }
    return pid;
}

int exitStatus(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that did not exit by itself, for example one killed by a signal, counts as 128, so
    // comparing with 0 fails for crashes too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(Sharing, TwoProcessesInsertingAndUpdatingAtOnceLoseNothing) {
    TempFolder folder;
    const std::string path = folder.file("shared.mdb");
    jet::createDatabase(path);
    constexpr int kEach = 40;
    auto worker = [&](const std::string& who) {
        // who is copied because the worker's parameter is gone by the time the body runs; path
        // outlives both children and can be held by reference.
        return [&path, who] {
            // Opened after the fork, so each process has a writer of its own and shares no
            // descriptor with the other.
            jet::TableWriter writer(path);
            for (int i = 0; i < kEach; ++i) {
                const jet::InsertedRow row = writer.insert(
                    "tblClients", client(who + std::to_string(i), who + "@example.com"));
                // Edit the own row at once: the other process may have moved pages meanwhile.
                jet::RowValues changed = row.values;
                changed[2] = jet::Value(who + std::to_string(i) + "-" + std::string(100, 'z') +
                                        "@example.com");
                writer.update("tblClients", row.id, row.values, changed);
            }
        };
    };
    const pid_t a = inChild(worker("a"));
    const pid_t b = inChild(worker("b"));
    EXPECT_EQ(exitStatus(a), 0);
    EXPECT_EQ(exitStatus(b), 0);

    const TableRows rows = readTable(path, "tblClients");
    ASSERT_EQ(rows.values.size(), 2u * kEach);
    std::set<std::int64_t> ids;
    for (const jet::RowValues& v : rows.values) {
        ids.insert(v[0].asInt());
        EXPECT_NE(v[2].asText().find(std::string(100, 'z')), std::string::npos)
            << "an update was lost";
    }
    // The set drops duplicates, so a repeated ID would make it smaller than the 80 rows.
    EXPECT_EQ(ids.size(), 2u * kEach) << "AutoNumber values must not repeat";
    // A set is sorted, so rbegin is the largest ID. With 80 distinct IDs counted from 1, a largest
    // of 80 means that no number was skipped.
    EXPECT_EQ(*ids.rbegin(), 2 * kEach);
    EXPECT_EQ(integrityProblems(path), "");
    expectReadersAgree(path, "tblClients");
}

TEST(Sharing, AnUpdateFromAnOutdatedSnapshotIsRefusedAndTheOtherChangeKept) {
    TempFolder folder;
    const std::string path = folder.file("shared.mdb");
    jet::createDatabase(path);
    jet::TableWriter(path).insert("tblClients", client("Ann", "ann@example.com"));
    // Read before the fork, so the child and the parent start from the same values.
    const TableRows snapshot = readTable(path, "tblClients");  // what both "windows" show

    const pid_t other = inChild([&] {
        jet::TableWriter(path).update("tblClients", snapshot.ids[0], snapshot.values[0],
                                      client("Ann Other", "other@example.com"));
    });
    // Waiting here fixes the order: the other change is committed before this process tries its
    // own.
    ASSERT_EQ(exitStatus(other), 0);

    // This writer is opened after the other commit, so the refusal must come from comparing the
    // snapshot with the stored row, not from an old view of the file.
    jet::TableWriter mine(path);
    try {
        mine.update("tblClients", snapshot.ids[0], snapshot.values[0],
                    client("Ann Mine", "mine@example.com"));
        FAIL() << "an outdated snapshot overwrote another process's change";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("the record was changed or removed by another user"),
                  std::string::npos);
    }
    EXPECT_THROW(mine.remove("tblClients", snapshot.ids[0], snapshot.values[0]), jet::Error);
    EXPECT_EQ(readTable(path, "tblClients").values.at(0)[1], jet::Value("Ann Other"));
}

// A reader in another process sees each commit whole or not at all, even while commits
// land during its reads.
TEST(Sharing, ReadersNeverSeeHalfACommit) {
    TempFolder folder;
    const std::string path = folder.file("shared.mdb");
    jet::createDatabase(path);
    // 60 commits of 30 rows make 1800 rows in the end.
    constexpr int kCommits = 60, kRowsPerCommit = 30;
    const pid_t writer = inChild([&] {
        jet::TableWriter writer(path);
        for (int k = 0; k < kCommits; ++k) {
            std::vector<jet::RowValues> rows;
            // The address is the same for the whole batch and marks its commit. The padding makes
            // 30 names of at least 157 characters, over 4700 bytes, so a commit cannot fit in one
            // 4096-byte page and a torn one could show.
            for (int i = 0; i < kRowsPerCommit; ++i)
                rows.push_back(client("batch" + std::to_string(k) + " " + std::string(150, 'r'),
                                      std::to_string(k) + "@x.org"));
            writer.insertMany("tblClients", rows);
        }
    });
    int reads = 0;
    // Ends once all 1800 rows are seen. The cap of 2000 reads stops the loop if the writer dies
    // early; the checks after it then fail.
    for (std::size_t seen = 0; seen < std::size_t{kCommits} * kRowsPerCommit && reads < 2000;
         ++reads) {
        std::map<std::string, int> perCommit;
        const TableRows rows = readTable(path, "tblClients");
        for (const jet::RowValues& row : rows.values) ++perCommit[row[2].asText()];
        // A commit not yet visible has no entry in the map, so each one found must have all its
        // rows.
        for (const auto& [commit, count] : perCommit)
            ASSERT_EQ(count, kRowsPerCommit) << "commit " << commit << " seen in part";
        seen = rows.values.size();
    }
    EXPECT_EQ(exitStatus(writer), 0);
    EXPECT_EQ(readTable(path, "tblClients").values.size(), std::size_t{kCommits} * kRowsPerCommit);
}

}  // namespace
}  // namespace jetwrite_test
