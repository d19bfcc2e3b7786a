// Faults and power cuts under the engine, through its file-system seam: an I/O error, a full
// disk or a short write at any call of a commit, and a power cut at any call, leave a file
// that reads as before the commit or after it, never in between; a commit that returned
// survives. A model-based random test checks long sequences of changes against an
// in-memory model.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>

#include "TestFileSystems.h"
#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Error.h"
#include "platform/jet/FileSystem.h"
#include "platform/jet/PageTransaction.h"

namespace jetwrite_test {
namespace {

using Model = std::map<std::string, std::string>;  // FullName -> Email of tblClients

Model modelOf(const std::string& path) {
    Model model;
    for (const jet::RowValues& row : readTable(path, "tblClients").values)
        model[row[1].asText()] = row[2].asText();
    return model;
}

int fromEnvironment(const char* name, int fallback) {
    const char* configured = std::getenv(name);
    return configured ? std::max(1, std::atoi(configured)) : fallback;
}

// One random change of tblClients, applied to the file by run() and to a model by apply().
struct Change {
    enum Kind { Insert, Populate, Update, Remove } kind = Insert;
    std::vector<jet::RowValues> rows;  // Insert, Populate
    jet::RowId id;                     // Update, Remove
    jet::RowValues seen, values;       // Update, Remove

    void run(jet::TableWriter& writer) const {
        switch (kind) {
        case Insert:
        case Populate: writer.insertMany("tblClients", rows); break;
        case Update: writer.update("tblClients", id, seen, values); break;
        case Remove: writer.remove("tblClients", id, seen); break;
        }
    }
    void apply(Model& model) const {
        switch (kind) {
        case Insert:
        case Populate:
            for (const jet::RowValues& row : rows) model[row[1].asText()] = row[2].asText();
            break;
        case Update: model[values[1].asText()] = values[2].asText(); break;
        case Remove: model.erase(seen[1].asText()); break;
        }
    }
};

// A random change over the current rows: inserts of 1 to 5 rows, populates of 40 to 120
// (new pages), updates that keep or grow the row (moved rows), removals.
Change randomChange(const TableRows& current, std::mt19937_64& random, int& serial) {
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    auto fresh = [&] {
        const std::string n = std::to_string(serial++);
        return client("client " + n, "c" + n + "@example.com");
    };
    Change change;
    const int roll = pick(20);
    if (current.ids.empty() || roll < 7) {
        change.kind = Change::Insert;
        for (int i = pick(5); i >= 0; --i) change.rows.push_back(fresh());
    } else if (roll < 8) {
        change.kind = Change::Populate;
        for (int i = 40 + pick(80); i >= 0; --i) change.rows.push_back(fresh());
    } else {
        const std::size_t at = static_cast<std::size_t>(pick(static_cast<int>(current.ids.size())));
        change.id = current.ids[at];
        change.seen = current.values[at];
        change.values = change.seen;
        change.kind = roll < 15 ? Change::Update : Change::Remove;
        change.values[2] = jet::Value(std::string(static_cast<std::size_t>(pick(3) * 90), 'x') +
                                      "u" + std::to_string(serial++) + "@example.com");
    }
    return change;
}

// ---- Faults at each call of a commit ----

// A limit on the pages a commit holds that sets them aside after nearly every row.
constexpr std::size_t kSetAsideEveryRow = 4;

struct FaultCase {
    const char* name;
    FaultyFileSystem::Fault fault;
    int error;
};

// Every fault at every call of one commit of `added` to a fresh copy of `pristine` (at
// `path`), with at most `heldPages` pages of the commit in memory.
void expectEveryCallFailsCleanlyOrCompletes(const std::string& pristine, const std::string& path,
                                            const std::vector<jet::RowValues>& added,
                                            std::size_t heldPages) {
    SCOPED_TRACE("at most " + std::to_string(heldPages) + " pages held in memory");
    jet::HeldPagesLimit limit(heldPages);
    const Model before = modelOf(pristine);
    Model after = before;
    Change{Change::Populate, added, {}, {}, {}}.apply(after);
    FaultyFileSystem fs;
    auto freshCopy = [&] {
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-journal");
        std::filesystem::copy_file(pristine, path);
    };
    // How many calls one commit makes.
    freshCopy();
    int callsPerCommit = 0;
    {
        jet::FileSystemOverride use(fs);
        jet::TableWriter writer(path);
        fs.resetCount();
        writer.insertMany("tblClients", added);
        callsPerCommit = fs.calls();
    }
    ASSERT_GT(callsPerCommit, 10);

    const FaultCase cases[] = {
        {"no space", FaultyFileSystem::Fault::Errno, ENOSPC},
        {"I/O error", FaultyFileSystem::Fault::Errno, EIO},
        {"quota", FaultyFileSystem::Fault::Errno, EDQUOT},
        {"short write", FaultyFileSystem::Fault::ShortWrite, 0},
    };
    for (const FaultCase& c : cases) {
        int failed = 0;
        for (int call = 0; call < callsPerCommit; ++call) {
            SCOPED_TRACE(std::string(c.name) + " at call " + std::to_string(call));
            freshCopy();
            bool succeeded = false;
            {
                jet::FileSystemOverride use(fs);
                jet::TableWriter writer(path);
                fs.arm(call, c.fault, c.error);
                try {
                    writer.insertMany("tblClients", added);
                    succeeded = true;
                } catch (const jet::Error& e) {
                    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
                    ++failed;
                }
                fs.disarm();
            }
            if (c.fault == FaultyFileSystem::Fault::ShortWrite) {
                EXPECT_TRUE(succeeded) << "a short write is no error";
            }
            ASSERT_EQ(modelOf(path), succeeded ? after : before);
            ASSERT_EQ(integrityProblems(path), "");
            for (const auto& entry : std::filesystem::directory_iterator(jet::folderOf(path)))
                ASSERT_TRUE(entry.path() == pristine || entry.path() == path)
                    << entry.path() << " was left behind";
        }
        if (c.fault == FaultyFileSystem::Fault::Errno) {
            EXPECT_GT(failed, callsPerCommit / 2) << c.name;
        }
    }
}

// The commit's pages held in memory throughout, and set aside in a spill file after every
// row (a limit of 4 pages), so that faults meet the spill file's making, writes and reads.
TEST(FileFaults, EveryCallOfACommitFailsCleanlyOrCompletes) {
    TempFolder folder;
    const std::string pristine = folder.file("pristine.mdb");
    jet::createDatabase(pristine);
    jet::TableWriter(pristine).insertMany(
        "tblClients", {client("Ann", "ann@example.com"), client("Bob", "bob@example.com")});
    std::vector<jet::RowValues> added;
    for (int i = 0; i < 60; ++i)
        added.push_back(client("new " + std::to_string(i), "n@example.com"));
    for (const std::size_t heldPages : {jet::PageTransaction::kMaxHeldPages, kSetAsideEveryRow})
        expectEveryCallFailsCleanlyOrCompletes(pristine, folder.file("faulty.mdb"), added,
                                               heldPages);
}

// ---- Power cuts ----

struct PowerCutCounts {
    int commits = 0;          // commits that returned success
    int cuts = 0;             // power cuts (one per round)
    int cutMidCommit = 0;     // cuts that made a commit fail
    int failedThenFound = 0;  // of those, commits found whole after the reboot
    int failedThenGone = 0;   // and found absent
};

TEST(PowerCut, CommitsThatReturnedSurviveAndNoneIsHalfThere) {
    const int rounds = fromEnvironment("JETWRITE_POWER_CUT_ROUNDS", 500);
    TempFolder folder;
    const std::string path = folder.file("power.mdb");
    jet::createDatabase(path);
    std::mt19937_64 random(20261214);
    PowerCutFileSystem fs(7);
    PowerCutCounts counts;
    Model model;
    int serial = 0;
    constexpr int kCommitsPerRound = 12;
    int callsPerRound = 2000;  // corrected after the first round
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::optional<Change> pending;  // the change that failed when the power went
        {
            // Every other pair of rounds sets the commits' pages aside as they grow.
            jet::HeldPagesLimit limit(round % 4 < 2 ? jet::PageTransaction::kMaxHeldPages
                                                    : kSetAsideEveryRow);
            jet::FileSystemOverride use(fs);
            const int start = fs.calls();
            // Half the rounds cut right after a sync; the others at any call.
            if (round % 2 == 0)
                fs.cutAtCall(start + std::uniform_int_distribution<int>(0, callsPerRound)(random));
            try {
                jet::TableWriter writer(path);
                for (int k = 0; k < kCommitsPerRound && !fs.isCut(); ++k) {
                    const Change change =
                        randomChange(readTable(path, "tblClients"), random, serial);
                    if (round % 2 == 1 && k == kCommitsPerRound / 2) {
                        // Cut after the journal's sync, the database's sync, or the folder's.
                        fs.cutAtCall(-1);
                        const int syncs = fs.syncCalls();
                        fs.cutAfterSyncs(syncs + 1 +
                                         std::uniform_int_distribution<int>(0, 2)(random));
                    }
                    try {
                        change.run(writer);
                        change.apply(model);
                        ++counts.commits;
                    } catch (const jet::Error&) {
                        ASSERT_TRUE(fs.isCut()) << "only the power cut makes a commit fail here";
                        pending = change;
                    }
                }
            } catch (const jet::Error&) {
                ASSERT_TRUE(fs.isCut());
            }
            if (round == 0) callsPerRound = fs.calls() - start;
            fs.cutAtCall(-1);
            fs.cutAfterSyncs(-1);
        }
        ++counts.cuts;
        fs.reboot(round % 3 == 0);
        const Model found = modelOf(path);
        if (pending) {
            ++counts.cutMidCommit;
            Model withPending = model;
            pending->apply(withPending);
            if (found == withPending) {
                ++counts.failedThenFound;
                model = withPending;
            } else {
                ++counts.failedThenGone;
            }
        }
        ASSERT_EQ(found, model) << "a committed change was lost, or half a change is there";
        ASSERT_EQ(integrityProblems(path), "");
    }
    std::printf(
        "power cuts: %d rounds, %d commits returned, %d cuts (%d during a commit: %d found whole, "
        "%d gone)\n",
        rounds, counts.commits, counts.cuts, counts.cutMidCommit, counts.failedThenFound,
        counts.failedThenGone);
    ::testing::Test::RecordProperty("commits", counts.commits);
    ::testing::Test::RecordProperty("cutsDuringCommit", counts.cutMidCommit);
    EXPECT_GT(counts.cutMidCommit, rounds / 4);
    expectReadersAgree(path, "tblClients");
}

// ---- Model-based random changes ----

TEST(RandomChanges, FileFollowsAnInMemoryModel) {
    const int steps = fromEnvironment("JETWRITE_MODEL_STEPS", 300);
    TempFolder folder;
    const std::string path = folder.file("model.mdb");
    jet::createDatabase(path);
    std::mt19937_64 random(314159);
    Model model;
    int serial = 0;
    jet::TableWriter writer(path);
    for (int step = 0; step < steps; ++step) {
        const Change change = randomChange(readTable(path, "tblClients"), random, serial);
        change.run(writer);
        change.apply(model);
        ASSERT_EQ(modelOf(path), model) << "step " << step;
        if (step % 10 == 0) {
            ASSERT_EQ(integrityProblems(path), "") << "step " << step;
        }
    }
    ASSERT_EQ(integrityProblems(path), "");
    expectReadersAgree(path, "tblClients");
}

}  // namespace
}  // namespace jetwrite_test
