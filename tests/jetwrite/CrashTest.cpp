// A writer killed at any moment leaves a file that, once its journal is rolled back, reads
// exactly as after some complete commit: no half commit, no committed row lost.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "TestFileSystems.h"
#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Error.h"
#include "platform/jet/Journal.h"
#include "platform/jet/PageTransaction.h"

namespace jetwrite_test {
namespace {

constexpr int kRowsPerCommit = 25;

// Commit number of a generated row ("c12 #3" -> 12).
int commitOf(const jet::RowValues& row) { return std::stoi(row[1].asText().substr(1)); }

// Commits numbered on from what the file holds: each inserts kRowsPerCommit rows, then
// moves the first of them by growing its e-mail address, then writes one byte to
// `progress`. Runs until killed (at most a bounded number of commits).
[[noreturn]] void commitUntilKilled(const std::string& path, int progress, std::size_t heldPages) {
    try {
        const jet::HeldPagesLimit limit(heldPages);
        jet::TableWriter writer(path);
        int next = 0;
        for (const jet::RowValues& row : readTable(path, "tblClients").values)
            next = std::max(next, commitOf(row) + 1);
        for (int k = next; k < next + 10000; ++k) {
            std::vector<jet::RowValues> rows;
            for (int i = 0; i < kRowsPerCommit; ++i)
                rows.push_back(
                    client("c" + std::to_string(k) + " #" + std::to_string(i), "row@example.com"));
            const std::vector<jet::InsertedRow> added = writer.insertMany("tblClients", rows);
            jet::RowValues grown = added[0].values;
            grown[2] = jet::Value(std::string(200, 'g') + "@example.com");
            writer.update("tblClients", added[0].id, added[0].values, grown);
            const char done = 'c';
            if (::write(progress, &done, 1) != 1) ::_exit(1);
        }
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

int killCount() {
    const char* configured = std::getenv("JETWRITE_KILLS");
    return configured ? std::max(1, std::atoi(configured)) : 20;
}

TEST(Crash, KilledWriterLeavesOnlyWholeCommits) {
    TempFolder folder;
    const std::string path = folder.file("crash.mdb");
    jet::createDatabase(path);
    std::mt19937 random(20261214);
    int committed = 0;  // commits known to be complete before the current kill
    for (int kill = 0; kill < killCount(); ++kill) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(progress[0]);
            // Every other writer sets its commits' pages aside as they grow.
            commitUntilKilled(path, progress[1],
                              kill % 2 == 0 ? jet::PageTransaction::kMaxHeldPages : 4);
        }
        ::close(progress[1]);
        // Once the child has finished a commit, kill it at a random moment of the next
        // ones (a commit takes a few to tens of milliseconds).
        pollfd ready{progress[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the writer made no commit";
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);

        jet::recoverInterruptedCommit(path);
        ASSERT_EQ(integrityProblems(path), "") << "after kill " << kill;
        std::map<int, int> rowsPerCommit;
        for (const jet::RowValues& row : readTable(path, "tblClients").values)
            ++rowsPerCommit[commitOf(row)];
        const int commits = static_cast<int>(rowsPerCommit.size());
        ASSERT_GE(commits, committed) << "committed rows were lost";
        for (const auto& [k, count] : rowsPerCommit) {
            ASSERT_LT(k, commits) << "commits must form an unbroken run";
            ASSERT_EQ(count, kRowsPerCommit) << "commit " << k << " is half there";
        }
        committed = commits;
    }
    EXPECT_GE(committed, killCount()) << "every round saw at least one whole commit";
    ::testing::Test::RecordProperty("commits", committed);
    expectReadersAgree(path, "tblClients");
}

// A writer that dies at any call of a commit leaves, once recovered, the file as before the
// commit or after it; the journal is gone either way. Dying before the database was synced
// rolls back; dying after it keeps the commit, though the journal was never ended.
class DeadWriter : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DeadWriter, AtAnyCallLeavesTheFileBeforeOrAfterItsCommit) {
    const jet::HeldPagesLimit limit(GetParam());
    TempFolder folder;
    const std::string pristine = folder.file("pristine.mdb");
    jet::createDatabase(pristine);
    jet::TableWriter(pristine).insert("tblClients", client("Ann", "ann@example.com"));
    const std::vector<std::uint8_t> before = fileBytes(pristine);
    std::vector<jet::RowValues> rows;
    for (int i = 0; i < 80; ++i)
        rows.push_back(client("row " + std::to_string(i), "row@example.com"));

    const std::string path = folder.file("dying.mdb");
    PowerCutFileSystem fs(1);
    int rolledBack = 0, kept = 0;
    for (int call = 0;; ++call) {
        ASSERT_LT(call, 20000) << "a commit makes far fewer calls";
        std::filesystem::remove(path + "-journal");
        std::filesystem::remove(path);
        std::filesystem::copy_file(pristine, path);
        bool returned = false;
        {
            jet::FileSystemOverride use(fs);
            jet::TableWriter writer(path);
            fs.cutAtCall(fs.calls() + call);
            try {
                writer.insertMany("tblClients", rows);
                returned = !fs.isCut();
            } catch (const jet::Error&) {
                ASSERT_TRUE(fs.isCut());
            }
        }
        fs.processDied();
        if (returned) break;  // the commit ran to its end before the chosen call
        jet::recoverInterruptedCommit(path);
        EXPECT_FALSE(jet::Journal::mayNeedRecovery(path)) << "call " << call;
        const std::size_t count = readTable(path, "tblClients").values.size();
        if (fileBytes(path) == before) {
            ++rolledBack;
        } else {
            ASSERT_EQ(count, 81u) << "call " << call
                                  << ": the file is neither before nor after the commit";
            ++kept;
        }
        ASSERT_EQ(integrityProblems(path), "") << "call " << call;
    }
    EXPECT_GT(rolledBack, 10);
    EXPECT_GT(kept, 0);
}

// The commit's pages held in memory throughout, or set aside in a spill file after every row.
INSTANTIATE_TEST_SUITE_P(PagesHeld, DeadWriter,
                         ::testing::Values(jet::PageTransaction::kMaxHeldPages, std::size_t{4}));

}  // namespace
}  // namespace jetwrite_test
