// What the writer refuses, and that a refused change leaves the file byte for byte as it
// was.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/Error.h"

namespace jetwrite_test {
namespace {

// Each entry becomes one run of the parameterised test: attempt gets a freshly made file and must
// throw a jet::Error whose text contains message.
struct Refusal {
    const char* name;
    std::function<void(const std::string& path)> attempt;
    const char* message;  // part of the error text
};

// A database with two clients; the attempts run against it.
std::string twoClients(const TempFolder& folder) {
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    // The writer is a temporary, gone at the end of this statement, so no writer from the setup is
    // alive when an attempt opens the file.
    jet::TableWriter(path).insertMany(
        "tblClients", {client("Ann", "ann@example.com"), client("Bob", "bob@example.com")});
    return path;
}

// Gives the first row's values and, through id, its RowId. Together they are the snapshot that
// update and remove are handed. On an empty table at(0) throws std::out_of_range, which the test
// does not catch as a refusal.
jet::RowValues firstSeen(const std::string& path, jet::RowId* id) {
    TableRows rows = readTable(path, "tblClients");
    *id = rows.ids.at(0);
    return rows.values.at(0);
}

const Refusal kRefusals[] = {
    {"TextLongerThanItsColumn",
     [](const std::string& path) {
         // 256 is one more than the limit of 255 named in the message, so this is the shortest
         // text that must be refused.
         jet::TableWriter(path).insert("tblClients", client(std::string(256, 'n'), "a@b.c"));
     },
     "text too long (256 characters, at most 255)"},
    {"TextLongerThanItsColumnOnUpdate",
     [](const std::string& path) {
         jet::RowId id;
         const jet::RowValues seen = firstSeen(path, &id);
         jet::RowValues changed = seen;
         changed[2] = jet::Value(std::string(300, 'e'));
         jet::TableWriter(path).update("tblClients", id, seen, changed);
     },
     "text too long"},
    {"TextForALongIntegerColumn",
     [](const std::string& path) {
         // One value for each of the eight tblSetup columns. The null ID is left for the writer to
         // assign; only the last value, text where SSL takes a number, gives cause for refusal.
         jet::TableWriter(path).insert(
             "tblSetup", {jet::Value(), "h", "25", "None", "", "", "f@x.y", jet::Value("one")});
     },
     "a whole number is required"},
    {"UpdateOfARowChangedSinceTheSnapshot",
     [](const std::string& path) {
         jet::RowId id;
         jet::RowValues seen = firstSeen(path, &id);
         // The snapshot is altered instead of the file. The stored row still says "Ann", so to the
         // writer it looks as if somebody had changed the row after it was read.
         seen[1] = jet::Value("Ann (as an older snapshot saw her)");
         jet::TableWriter(path).update("tblClients", id, seen, client("Anna", "anna@example.com"));
     },
     "the record was changed or removed by another user"},
    {"DeleteOfARowChangedSinceTheSnapshot",
     [](const std::string& path) {
         jet::RowId id;
         jet::RowValues seen = firstSeen(path, &id);
         seen[2] = jet::Value("old@example.com");
         jet::TableWriter(path).remove("tblClients", id, seen);
     },
     "the record was changed or removed by another user"},
    {"UpdateOfARowThatNoLongerExists",
     [](const std::string& path) {
         jet::RowId id;
         const jet::RowValues seen = firstSeen(path, &id);
         // The page stays valid and the values are the true ones, so only the missing row number
         // can cause the refusal: the table has just two rows.
         id.row = 200;
         jet::TableWriter(path).update("tblClients", id, seen, seen);
     },
     "the record was changed or removed by another user"},
    {"WhileAccessHoldsTheFile",
     [](const std::string& path) {
         // Dropping the four characters of ".mdb" turns clients.mdb into clients.ldb, the lock
         // file Access keeps beside an open database. The temporary stream is closed at the end of
         // the statement, so the text is on file before the insert.
         std::ofstream(path.substr(0, path.size() - 4) + ".ldb") << "ACCESS-PC       Admin";
         jet::TableWriter(path).insert("tblClients", client("Cy", "cy@example.com"));
     },
     "in use by Microsoft Access"},
    {"SystemTable",
     [](const std::string& path) { jet::TableWriter(path).insert("MSysObjects", {}); },
     "is a system table"},
    {"UnknownTable",
     [](const std::string& path) { jet::TableWriter(path).insert("tblNothing", {}); },
     "no table named tblNothing"},
    {"CreateOverAnExistingFile", [](const std::string& path) { jet::createDatabase(path); },
     "already exists; it is not overwritten"},
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& out, const Refusal& r) { return out << r.name; }

class Refused : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refused, WithAClearMessageAndNothingWritten) {
    TempFolder folder;
    const std::string path = twoClients(folder);
    // Taken after the setup has committed, so a difference later can come only from the attempt.
    const std::vector<std::uint8_t> before = fileBytes(path);
    try {
        GetParam().attempt(path);
        // FAIL returns from the test, so the checks below run only after a jet::Error. Another
        // exception type escapes the catch and gtest reports it as a failure.
        FAIL() << "not refused";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    EXPECT_EQ(fileBytes(path), before);
    // A refusal must not leave a journal next to the database either.
    EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
}

INSTANTIATE_TEST_SUITE_P(Writer, Refused, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             // gtest accepts only letters, digits and underscores here, and the
                             // names must be unique, which new entries in kRefusals have to
                             // respect.
                             return std::string(info.param.name);
                         });

// Permissions do not stop root, so these run only for ordinary users.
TEST(Refused, ReadOnlyFileOrFolder) {
    if (::geteuid() == 0) GTEST_SKIP() << "root may write read-only files";
    TempFolder folder;
    const std::string path = twoClients(folder);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    // The inner handler checks the text and rethrows, because EXPECT_THROW itself sees only the
    // type. Opening the writer is enough to be refused; no change is attempted.
    EXPECT_THROW(
        {
            try {
                jet::TableWriter writer(path);
            } catch (const jet::Error& e) {
                EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
                throw;
            }
        },
        jet::Error);
    // The file is made writable again first, so that the second refusal can come only from the
    // folder.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    // With read and execute but no write permission, existing files can be opened but no file can
    // be created beside them.
    std::filesystem::permissions(
        folder.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_THROW(jet::TableWriter writer(path), jet::Error);
    // Without write permission on the folder its entries could not be deleted afterwards.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace jetwrite_test
