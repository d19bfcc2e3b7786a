// The integrity check finds each kind of damage a writer could leave behind.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "WriteTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/Database.h"

namespace jetwrite_test {
namespace {

// A new database with three clients, as pages in memory, and where things are in it.
struct Damageable {
    std::vector<std::uint8_t> bytes;
    std::uint32_t clientsTdef = 0;
    std::uint32_t dataPage = 0;
    // Each names a page and a row on it, where the usage map is stored.
    jet::UsageMapRef owned, free;

    // Pages are 4096 bytes. Widening n first keeps the product from overflowing 32 bits.
    std::uint8_t* page(std::uint32_t n) { return bytes.data() + std::size_t{n} * 4096; }
    // The first byte of the usage-map row ref points at.
    std::uint8_t* mapRow(jet::UsageMapRef ref) {
        const std::uint8_t* p = page(ref.page);
        // Row offsets are two-byte little-endian numbers from byte 14 on, so row 1 has bytes 16
        // and 17. The mask keeps the low 13 bits and drops the flags above them: 0x4FBB gives
        // 0x0FBB.
        const std::uint16_t start = (p[14 + 2 * ref.row] | (p[15 + 2 * ref.row] << 8)) & 0x1FFF;
        return page(ref.page) + start;
    }
};

struct Damage {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    std::function<void(Damageable&)> apply;
    const char* reported;
};

std::ostream& operator<<(std::ostream& out, const Damage& d) { return out << d.name; }

// Each entry makes one small change to a sound file. Clearing bytes 5 to 68 of the owned map
// empties its bitmap but keeps the five bytes before it. The file holds three clients, so adding 1
// to the row count makes it 4, and an AutoNumber of 1 falls below the largest key, 3.
const Damage kDamages[] = {
    {"DataPageMissingFromOwnedMap",
     [](Damageable& d) { std::fill(d.mapRow(d.owned) + 5, d.mapRow(d.owned) + 69, 0); },
     "is not in its owned-pages map"},
    {"UsedPageMarkedFree",
     [](Damageable& d) {
         std::uint8_t* global = d.mapRow(jet::UsageMapRef{1, 0});
         // One bit per page, lowest bit first, after five leading bytes: page 20 is bit 4 of byte
         // 5 + 2. A set bit means free in this map.
         global[5 + d.dataPage / 8] |= static_cast<std::uint8_t>(1u << (d.dataPage % 8));
     },
     "is marked free in the global usage map"},
    {"FreeSpaceFieldOff", [](Damageable& d) { d.page(d.dataPage)[2] ^= 0x04; }, "free-space field"},
    {"RowCountOff", [](Damageable& d) { d.page(d.clientsTdef)[16] += 1; },
     "definition counts 4 rows, 3 found"},
    {"AutoNumberBelowLargestKey", [](Damageable& d) { d.page(d.clientsTdef)[20] = 1; },
     "AutoNumber value 1 is below the largest key 3"},
    {"FreeSpaceMapListsForeignPage",
     [](Damageable& d) {
         std::uint8_t* row = d.mapRow(d.free);
         // Bytes 1 to 4 hold the page number that the first bit stands for.
         const std::uint32_t start =
             row[1] | (row[2] << 8) | (row[3] << 16) | (std::uint32_t{row[4]} << 24);
         // The bit must not be that of the data page, which rightly belongs to the table, so the
         // next page is taken if the map starts there.
         const std::uint32_t foreign =
             start == d.dataPage ? start + 1 : start;  // inside the file, not owned
         row[5 + (foreign - start) / 8] |= static_cast<std::uint8_t>(1u << ((foreign - start) % 8));
     },
     "free-space map lists page"},
};

class CheckFinds : public ::testing::TestWithParam<Damage> {};

TEST_P(CheckFinds, TheDamage) {
    TempFolder folder;
    const std::string path = folder.file("clients.mdb");
    jet::createDatabase(path);
    jet::TableWriter(path).insertMany(
        "tblClients", {client("A", "a@x.y"), client("B", "b@x.y"), client("C", "c@x.y")});
    // The file has to pass before it is damaged, or a later report would prove nothing.
    ASSERT_EQ(integrityProblems(path), "");

    Damageable d;
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition clients = db->table("tblClients");
        d.clientsTdef = clients.firstPage();
        d.owned = clients.ownedPages;
        d.free = clients.freePages;
        // The page of the first row is the one the damages work on.
        d.dataPage = readTable(path, "tblClients").ids.at(0).page;
    }
    d.bytes = fileBytes(path);
    GetParam().apply(d);
    // The temporary stream is closed at the end of this statement, so the whole file is on disk
    // before the check opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(d.bytes.data()),
               static_cast<std::streamsize>(d.bytes.size()));
    // One change may cause several reports; the expected one has to be among them.
    EXPECT_NE(integrityProblems(path).find(GetParam().reported), std::string::npos)
        << integrityProblems(path);
}

INSTANTIATE_TEST_SUITE_P(Integrity, CheckFinds, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             return std::string(info.param.name);
                         });

// The counterpart to the damages: the check must stay silent on these files, so it does not report
// sound structures.
TEST(CheckFinds, NothingWrongInAccessMadeFiles) {
    for (const char* name :
         {"V2000_no-password.mdb", "compIndexTestV2000.mdb", "overflowTestV2000.mdb",
          "testRefGlobalV2000.mdb", "test2V2000.mdb", "queryTestV2000.mdb"}) {
        EXPECT_EQ(integrityProblems(testsupport::fixturePath(name)), "") << name;
    }
}

}  // namespace
}  // namespace jetwrite_test
