// The rollback journal belongs to its database and to its user: a journal left beside a
// restored backup is set aside, not applied; the journal is as private as the database, is
// never reached through a planted symbolic link nor trusted from another user, and is read
// no further than its database can need; a large commit's spill file is as private and
// never left behind. Also: readers opened long before a writer died
// never see its half commit; a writer whose file was replaced fails instead of writing to
// nowhere; a FIFO at the database's path is refused at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "TestFileSystems.h"
#include "WriteTestSupport.h"
#include "platform/jet/CheckDatabase.h"
#include "platform/jet/Coding.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Database.h"
#include "platform/jet/Error.h"
#include "platform/jet/Journal.h"
#include "platform/jet/PageTransaction.h"

namespace jetwrite_test {
namespace {

std::vector<jet::RowValues> clients(int count, const std::string& prefix) {
    std::vector<jet::RowValues> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back(client(prefix + std::to_string(i), "c@example.com"));
    return rows;
}

// A database of `rows` clients whose next commit (of `more` clients) died `thenCalls` calls
// after its journal was synced, leaving the journal and a partly written file.
void dieDuringCommit(const std::string& path, int more, int thenCalls) {
    PowerCutFileSystem fs(3);
    {
        jet::FileSystemOverride use(fs);
        jet::TableWriter writer(path);
        // The journal's own sync and, the file being new, its folder's.
        fs.cutAfterSyncs(fs.syncCalls() + 2, thenCalls);
        EXPECT_THROW(writer.insertMany("tblClients", clients(more, "late ")), jet::Error);
        EXPECT_TRUE(fs.isCut());
    }
    fs.processDied();
    ASSERT_TRUE(std::filesystem::exists(jet::Journal::pathFor(path)));
}

std::string messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const jet::Error& e) {
        return e.what();
    }
    return "";
}

TEST(JournalIdentity, JournalOfAnotherFileIsSetAsideNeverApplied) {
    struct Restore {
        const char* how;
        void (*restore)(const std::string& backup, const std::string& path);
    };
    const Restore restores[] = {
        {"copied over the file",
         [](const std::string& backup, const std::string& path) {
             std::filesystem::copy_file(backup, path,
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"renamed over the file",
         [](const std::string& backup, const std::string& path) {
             std::filesystem::rename(backup, path);
         }},
    };
    for (const Restore& r : restores) {
        SCOPED_TRACE(r.how);
        TempFolder folder;
        const std::string path = folder.file("clients.mdb");
        const std::string backup = folder.file("backup.mdb");
        jet::createDatabase(path);
        jet::TableWriter(path).insertMany("tblClients", clients(500, "client "));
        std::filesystem::copy_file(path, backup);
        jet::TableWriter(path).insertMany("tblClients", clients(60, "more "));
        dieDuringCommit(path, 300, 3);

        r.restore(backup, path);
        const std::vector<std::uint8_t> restored = fileBytes(path);
        const std::string message =
            messageOf([&] { jet::Database::open(path, jet::OpenMode::ReadOnly); });
        EXPECT_NE(message.find("set aside as " + jet::Journal::pathFor(path) + ".set-aside-1"),
                  std::string::npos)
            << message;
        EXPECT_EQ(fileBytes(path), restored) << "the journal was applied to the backup";
        EXPECT_FALSE(std::filesystem::exists(jet::Journal::pathFor(path)));
        EXPECT_EQ(readTable(path, "tblClients").values.size(), 500u);
        EXPECT_EQ(integrityProblems(path), "");
    }
}

TEST(JournalSecurity, JournalHasTheDatabasesPermissions) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0644}}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        const std::string path = folder.file("private.mdb");
        jet::createDatabase(path);
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        jet::TableWriter writer(path);
        writer.insert("tblClients", client("Ann", "ann@example.com"));
        // The session keeps its journal file until it closes.
        struct stat info {};
        ASSERT_EQ(::stat(jet::Journal::pathFor(path).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

// Watches the making of a large commit's spill file; refuses unnamed files when asked, as
// some file systems do.
class SpillFileWatch : public ForwardingFileSystem {
public:
    struct Opening {
        std::string path;
        bool unnamed;
        mode_t mode;
    };
    explicit SpillFileWatch(bool refuseUnnamed) : refuseUnnamed_(refuseUnnamed) {}

    int open(const std::string& path, int flags, mode_t mode) override {
        const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
        if (unnamed || path.find("-spill-") != std::string::npos) {
            openings.push_back({path, unnamed, mode});
            if (unnamed && refuseUnnamed_) {
                errno = EOPNOTSUPP;
                return -1;
            }
        }
        return ForwardingFileSystem::open(path, flags, mode);
    }
    std::vector<Opening> openings;

private:
    bool refuses(bool) override { return false; }
    bool refuseUnnamed_;
};

// A large commit's pages set aside hold the database's data: the spill file is made in the
// database's folder for its owner only, unnamed, or where the file system cannot do that,
// named and removed at once; nothing of it stays once the commit ends.
TEST(JournalSecurity, SpillFileIsPrivateAndNeverLeftBehind) {
    for (const bool refuseUnnamed : {false, true}) {
        SCOPED_TRACE(refuseUnnamed ? "named spill file" : "unnamed spill file");
        TempFolder folder;
        const std::string path = folder.file("large.mdb");
        jet::createDatabase(path);
        SpillFileWatch fs(refuseUnnamed);
        {
            const jet::HeldPagesLimit limit(4);
            jet::FileSystemOverride use(fs);
            jet::TableWriter(path).insertMany("tblClients", clients(300, "set aside "));
        }
        EXPECT_EQ(readTable(path, "tblClients").values.size(), 300u);
        EXPECT_EQ(integrityProblems(path), "");
        ASSERT_EQ(fs.openings.size(), refuseUnnamed ? 2u : 1u);
        EXPECT_TRUE(fs.openings[0].unnamed);
        EXPECT_EQ(fs.openings[0].path, folder.path().string());
        if (refuseUnnamed) {
            EXPECT_EQ(fs.openings[1].path.rfind(path + "-spill-", 0), 0u);
        }
        for (const SpillFileWatch::Opening& opening : fs.openings)
            EXPECT_EQ(opening.mode, mode_t{0600}) << opening.path;
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"large.mdb"});
    }
}

TEST(JournalSecurity, PlantedSymbolicLinkIsNotFollowed) {
    TempFolder folder;
    const std::string path = folder.file("shared.mdb");
    const std::string victim = folder.file("victim.txt");
    jet::createDatabase(path);
    { std::ofstream(victim) << "precious"; }
    ASSERT_EQ(::symlink(victim.c_str(), jet::Journal::pathFor(path).c_str()), 0);
    const std::vector<std::uint8_t> before = fileBytes(path);

    const std::string message = messageOf(
        [&] { jet::TableWriter(path).insert("tblClients", client("Ann", "ann@example.com")); });
    EXPECT_NE(message.find("symbolic link"), std::string::npos) << message;
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    EXPECT_EQ(fileBytes(path), before);
}

TEST(JournalSecurity, JournalOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    TempFolder folder;
    const std::string path = folder.file("shared.mdb");
    jet::createDatabase(path);
    jet::TableWriter(path).insertMany("tblClients", clients(50, "client "));
    dieDuringCommit(path, 100, 5);
    const std::string journal = jet::Journal::pathFor(path);
    const std::vector<std::uint8_t> journalBytes = fileBytes(journal);
    ASSERT_EQ(::chown(journal.c_str(), 4242, 4242), 0);

    const std::string message =
        messageOf([&] { jet::Database::open(path, jet::OpenMode::ReadOnly); });
    EXPECT_NE(message.find("belongs to another user"), std::string::npos) << message;
    EXPECT_EQ(fileBytes(journal), journalBytes);
    // The database's owner may leave a journal that another user recovers.
    ASSERT_EQ(::chown(path.c_str(), 4242, 4242), 0);
    EXPECT_NO_THROW(jet::Database::open(path, jet::OpenMode::ReadOnly));
    EXPECT_EQ(readTable(path, "tblClients").values.size(), 50u);
}

TEST(JournalSecurity, JournalIsReadOnlyAsFarAsItsDatabaseNeeds) {
    struct Header {
        const char* what;
        std::uint32_t before, after, originals, written;
    };
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    const auto pages = static_cast<std::uint32_t>(fileBytes(path).size() / jet::kPageSize);
    const Header headers[] = {
        {"counts no commit of this file can have", pages, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
        {"the largest commit this file can have", pages, 0x80000, pages, 0x80000},
    };
    for (const Header& h : headers) {
        SCOPED_TRACE(h.what);
        const std::string journal = jet::Journal::pathFor(path);
        {
            std::uint8_t header[36] = {'T', 'S', 'J', 'R', 'N', 'L', '0', '2'};
            jet::putLe32(header + 8, 4096);
            jet::putLe32(header + 12, h.before);
            jet::putLe32(header + 16, h.after);
            jet::putLe32(header + 20, h.originals);
            jet::putLe32(header + 24, h.written);
            std::ofstream(journal, std::ios::binary)
                .write(reinterpret_cast<const char*>(header), sizeof header);
            std::filesystem::resize_file(journal, 3ull << 30);  // sparse: 3 GB
        }
        FaultyFileSystem fs;
        {
            jet::FileSystemOverride use(fs);
            jet::recoverInterruptedCommit(path);
        }
        EXPECT_LT(fs.bytesReadFrom(journal), 64ull << 20);
        EXPECT_EQ(readTable(path, "tblClients").values.size(), 0u);
        jet::TableWriter(path).insert("tblClients", client("Ann", "ann@example.com"));
        EXPECT_FALSE(std::filesystem::exists(journal))
            << "a journal without a commit is removed by the next writer";
        jet::TableWriter(path).remove("tblClients", readTable(path, "tblClients").ids[0],
                                      readTable(path, "tblClients").values[0]);
    }
}

TEST(LongOpenReader, NeverSeesHalfOfADeadWritersCommit) {
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    jet::TableWriter(path).insertMany("tblClients", clients(3000, "first "));
    auto reader = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = reader->table("tblClients");
    ASSERT_EQ(reader->readRows(table).size(), 3000u);

    dieDuringCommit(path, 3000, 40);
    EXPECT_EQ(reader->readRows(reader->table("tblClients")).size(), 3000u);
    EXPECT_EQ(integrityProblems(path), "");
}

TEST(ReplacedFile, WriterRefusesToCommitToAFileNoLongerAtItsPath) {
    struct Replacement {
        const char* what;
        void (*replace)(const std::string& other, const std::string& path);
    };
    const Replacement replacements[] = {
        {"renamed over", [](const std::string& other,
                            const std::string& path) { std::filesystem::rename(other, path); }},
        {"removed",
         [](const std::string&, const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.what);
        TempFolder folder;
        const std::string path = folder.file("clients.mdb");
        const std::string other = folder.file("restored.mdb");
        jet::createDatabase(path);
        std::filesystem::copy_file(path, other);
        jet::TableWriter writer(path);
        writer.insert("tblClients", client("Ann", "ann@example.com"));
        r.replace(other, path);
        const std::string message =
            messageOf([&] { writer.insert("tblClients", client("Bob", "bob@example.com")); });
        EXPECT_NE(message.find("was replaced or removed since it was opened"), std::string::npos)
            << message;
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(readTable(path, "tblClients").values.size(), 0u);
        }
    }
}

TEST(NotARegularFile, FifoAtTheDatabasePathIsRefusedAtOnce) {
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto opening = std::async(std::launch::async, [&] {
        return messageOf([&] { jet::Database::open(path, jet::OpenMode::ReadOnly); }) + " | " +
               messageOf([&] { jet::TableWriter writer(path); });
    });
    if (opening.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Release the hung open by being its writer, then fail.
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        opening.wait();
        ::close(fd);
        FAIL() << "opening a FIFO waited for a writer";
    }
    const std::string messages = opening.get();
    EXPECT_NE(messages.find("not a regular file"), std::string::npos) << messages;
}

// `tessaly-db check` while another process commits: every check reads one snapshot.
TEST(CheckWhileWriting, EveryCheckSeesOneSnapshot) {
    TempFolder folder;
    const std::string path = folder.file("busy.mdb");
    jet::createDatabase(path);
    jet::TableWriter(path).insertMany("tblClients", clients(500, "client "));
    const pid_t writer = ::fork();
    if (writer == 0) {
        try {
            jet::TableWriter session(path);
            // Bounded: at most 400 commits; the parent kills it sooner.
            for (int k = 0; k < 400; ++k)
                session.insertMany("tblClients", clients(40, "w" + std::to_string(k) + " "));
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int checks = 0;
    std::string problems;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (checks < 60 && problems.empty() && std::chrono::steady_clock::now() < deadline) {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        for (const std::string& p : jet::checkDatabase(*db)) problems += p + "\n";
        ++checks;
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(problems, "") << "after " << checks << " checks";
}

}  // namespace
}  // namespace jetwrite_test
