// A writer killed at any moment leaves a file that, once its journal is rolled back, reads
// exactly as after some complete commit: no half commit, no committed row lost.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <thread>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Error.h"
#include "platform/jet/Journal.h"

namespace jetwrite_test {
namespace {

constexpr int kRowsPerCommit = 25;

// Commit number of a generated row ("c12 #3" -> 12).
int commitOf(const jet::RowValues& row) { return std::stoi(row[1].asText().substr(1)); }

// Commits numbered on from what the file holds: each inserts kRowsPerCommit rows, then
// moves the first of them by growing its e-mail address, then writes one byte to
// `progress`. Runs until killed (at most a bounded number of commits).
[[noreturn]] void commitUntilKilled(const std::string& path, int progress) {
    try {
        jet::TableWriter writer(path);
        int next = 0;
        for (const jet::RowValues& row : readTable(path, "tblClients").values) next = std::max(next, commitOf(row) + 1);
        for (int k = next; k < next + 10000; ++k) {
            std::vector<jet::RowValues> rows;
            for (int i = 0; i < kRowsPerCommit; ++i)
                rows.push_back(client("c" + std::to_string(k) + " #" + std::to_string(i), "row@example.com"));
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
            commitUntilKilled(path, progress[1]);
        }
        ::close(progress[1]);
        // Once the child has finished a commit, kill it at a random moment of the next
        // ones (a commit takes a few to tens of milliseconds).
        pollfd ready{progress[0], POLLIN, 0};
        ASSERT_EQ(::poll(&ready, 1, 60000), 1) << "the writer made no commit";
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(progress[0]);

        jet::recoverInterruptedCommit(path);
        ASSERT_EQ(integrityProblems(path), "") << "after kill " << kill;
        std::map<int, int> rowsPerCommit;
        for (const jet::RowValues& row : readTable(path, "tblClients").values) ++rowsPerCommit[commitOf(row)];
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

// A journal cut short never touched the database, nor did an ended one: nothing changes.
// A complete one puts back every saved page and the old length.
TEST(Crash, JournalRollsBackOnlyWhenComplete) {
    TempFolder folder;
    const std::string path = folder.file("journal.mdb");
    jet::createDatabase(path);
    const std::vector<std::uint8_t> original = fileBytes(path);
    jet::Page page14{};
    std::copy(original.begin() + 14 * 4096, original.begin() + 15 * 4096, page14.begin());
    jet::Journal::save(path, static_cast<std::uint32_t>(original.size() / 4096), {{14, &page14}});
    const std::vector<std::uint8_t> journal = fileBytes(path + "-journal");

    // The commit wrote page 14 and appended a page, then died.
    {
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(14 * 4096 + 100);
        f.write("scribble", 8);
        f.seekp(0, std::ios::end);
        f.write(std::string(4096, 'x').data(), 4096);
    }
    jet::recoverInterruptedCommit(path);
    EXPECT_EQ(fileBytes(path), original);
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));

    // A journal cut short (killed while it was being written), and one whose commit ended
    // (magic overwritten): nothing to undo.
    std::vector<std::uint8_t> ended = journal;
    std::fill(ended.begin(), ended.begin() + 8, 0);
    for (const std::vector<std::uint8_t>& left : {std::vector<std::uint8_t>(journal.begin(), journal.end() - 9), ended}) {
        std::ofstream(path + "-journal", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(left.data()), static_cast<std::streamsize>(left.size()));
        jet::recoverInterruptedCommit(path);
        EXPECT_EQ(fileBytes(path), original);
    }
    // The next writer to close removes the spent file.
    jet::TableWriter(path).insert("tblClients", client("Zed", "zed@example.com"));
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

}  // namespace
}  // namespace jetwrite_test
