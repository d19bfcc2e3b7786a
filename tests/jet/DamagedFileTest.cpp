// Files that are not databases, formats we refuse, and damaged databases: every one gives a
// jet::Error naming the file and the reason; none crashes, hangs or reads outside a buffer
// (the fuzz target checks the last point under AddressSanitizer).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "JetTestFiles.h"
#include "platform/jet/Coding.h"
#include "platform/jet/DataPage.h"
#include "platform/jet/Database.h"
#include "platform/jet/RowDecoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPage = jet::kPageSize;

// For both helpers, at counts bytes from the start of the whole file, so callers add page * kPage
// themselves. Nothing checks the range: the field must lie inside b.
void put16(Bytes& b, std::size_t at, std::uint16_t v) { jet::putLe16(b.data() + at, v); }
void put32(Bytes& b, std::size_t at, std::uint32_t v) { jet::putLe32(b.data() + at, v); }

// Rewrites a field of the masked header region: unmask, change, mask again.
void editHeader(Bytes& file, const std::function<void(jet::Page&)>& edit) {
    jet::Page page0{};
    std::memcpy(page0.data(), file.data(), kPage);
    // The same call removes the mask and puts it back, so the edit has to sit between exactly two
    // calls. With one call missing, the whole masked region would be written back garbled, not
    // just the edited field.
    jet::DatabaseHeader::toggleMask(page0);
    edit(page0);
    jet::DatabaseHeader::toggleMask(page0);
    std::memcpy(file.data(), page0.data(), kPage);
}

// One way to make a good file unacceptable. The damage is applied to a fresh copy, so cases do not
// build on each other.
struct Refusal {
    const char* what;
    std::function<void(Bytes&)> damage;
    const char* reason;  // part of the expected message
};

TEST(JetRefusals, NamesTheFileAndTheReason) {
    const Bytes original = jettest::readBytes(testsupport::fixturePath("V2000_no-password.mdb"));
    // Some cases also fix the order of the checks. The text of 1363 bytes is not a whole number of
    // pages either, yet the signature is the reason expected, so that is tested before the size. A
    // lone header page has a good signature and a whole size, and so gets as far as the page
    // count.
    const Refusal cases[] = {
        {"empty file", [](Bytes& b) { b.clear(); }, "not an Access database"},
        {"text file", [](Bytes& b) { b.assign(kPage, 'x'); }, "not an Access database"},
        {"short text file", [](Bytes& b) { b.assign(1363, 'x'); }, "not an Access database"},
        {"partial page", [](Bytes& b) { b.resize(b.size() - 100); }, "not a whole number"},
        {"Jet 3", [](Bytes& b) { b[0x14] = 0; }, "Jet 3"},
        {"ACE", [](Bytes& b) { b[0x14] = 2; }, ".accdb"},
        {"ACE signature", [](Bytes& b) { std::memcpy(b.data() + 4, "Standard ACE DB", 15); },
         ".accdb"},
        {"encrypted pages", [](Bytes& b) { editHeader(b, [](jet::Page& p) { p[0x3E] = 0x5A; }); },
         "encrypted"},
        {"header only", [](Bytes& b) { b.resize(kPage); }, "too few pages"},
    };
    testsupport::TempFolder dir;
    for (const Refusal& c : cases) {
        Bytes bytes = original;
        c.damage(bytes);
        const auto path = dir.file("refused.mdb");
        // The same name is used for each case; writeBytes() truncates, so nothing of a longer
        // earlier file is left behind.
        jettest::writeBytes(path, bytes);
        try {
            jet::Database::open(path.string(), jet::OpenMode::ReadOnly);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": opened";
        } catch (const jet::Error& e) {
            const std::string message = e.what();
            // rfind() with position 0 can match only at the very start, so this asks whether the
            // message begins with the path.
            EXPECT_EQ(message.rfind(path.string() + ": ", 0), 0u) << c.what << ": " << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
        }
    }
    // A file that cannot be opened has to be reported by the same exception type as a file with
    // bad contents, so callers need one handler.
    EXPECT_THROW(jet::Database::open(dir.file("missing.mdb").string(), jet::OpenMode::ReadOnly),
                 jet::Error);
    // A catalog entry pointing at the header page or at a page of another kind.
    auto db = jet::Database::open(testsupport::fixturePath("V2000_no-password.mdb").string(),
                                  jet::OpenMode::ReadOnly);
    EXPECT_THROW(jet::TableDefinition::read(db->file(), 0), jet::Error);
    EXPECT_THROW(jet::TableDefinition::read(db->file(), 1), jet::Error);
    // A folder in place of a file must give jet::Error too.
    EXPECT_THROW(jet::Database::open(dir.path().string(), jet::OpenMode::ReadOnly), jet::Error);
}

// Where things are in V2000_no-password.mdb, found through the reader itself.
struct Layout {
    std::uint32_t tdefPage = 0;
    jet::UsageMapRef ownedMap;
    // Stays 0 when the table has no rows. The cases that damage a data page need a table with
    // rows, as page 0 is the header.
    std::uint32_t dataPage = 0;
};

Layout layoutOf(const std::string& path, const std::string& table) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition t = db->table(table);
    const auto rows = db->readRows(t);
    return Layout{t.firstPage(), t.ownedPages, rows.empty() ? 0 : rows.front().id.page};
}

// Unlike a refusal, this carries no expected reason: the same damage may be noticed at different
// points of the reading, so only an error that begins with the path is required.
struct Damage {
    const char* what;
    std::function<void(Bytes&, const Layout&)> apply;
};

TEST(JetDamagedFiles, GiveErrorsNotCrashesOrHangs) {
    const auto source = testsupport::fixturePath("V2000_no-password.mdb");
    const Bytes original = jettest::readBytes(source);
    // Taken from the undamaged file. The places hold for each copy too, because a case alters its
    // bytes only after they were found.
    const Layout at = layoutOf(source.string(), "Table1");
    const std::size_t pages = original.size() / kPage;
    const Damage cases[] = {
        {"truncated to three pages", [](Bytes& b, const Layout&) { b.resize(3 * kPage); }},
        {"truncated before the table",
         [](Bytes& b, const Layout& l) { b.resize(std::size_t{l.tdefPage} * kPage); }},
        {"every page type garbled",
         [pages](Bytes& b, const Layout&) {
             // Begins at page 1 and leaves the header whole, so that the file is still recognised
             // and the fault is met while reading pages. The first byte of a page is its type.
             for (std::size_t p = 1; p < pages; ++p) b[p * kPage] = 0x07;
         }},
        {"catalog definition chain loops",
         [](Bytes& b, const Layout&) { put32(b, 2 * kPage + jet::tdef::kNextPage, 2); }},
        {"table definition chain loops",
         [](Bytes& b, const Layout& l) {
             // The next-page field names the page it stands on, so a reader that just follows the
             // links would go round for ever.
             put32(b, l.tdefPage * kPage + jet::tdef::kNextPage, l.tdefPage);
         }},
        {"table definition chain runs off the file",
         [](Bytes& b, const Layout& l) {
             put32(b, l.tdefPage * kPage + jet::tdef::kNextPage, 0x00FFFFFF);
         }},
        {"huge definition length",
         [](Bytes& b, const Layout& l) {
             // So close to the 32-bit limit that a sum can wrap: adding 16 to 0xFFFFFFF0 in 32
             // bits gives 0, which would slip past a simple size comparison.
             put32(b, l.tdefPage * kPage + jet::tdef::kLength, 0xFFFFFFF0);
         }},
        {"huge column count",
         [](Bytes& b, const Layout& l) {
             put16(b, l.tdefPage * kPage + jet::tdef::kColumnCount, 0xFFFF);
         }},
        {"huge index counts",
         [](Bytes& b, const Layout& l) {
             put32(b, l.tdefPage * kPage + jet::tdef::kRealIndexCount, 0x7FFFFFFF);
         }},
        {"owned map points past the file",
         [](Bytes& b, const Layout& l) {
             // A row pointer keeps the page in the upper 24 bits and the row in the low 8, so this
             // is row 0 of page 0xFFFFFF.
             put32(b, l.tdefPage * kPage + jet::tdef::kOwnedPagesMap, 0xFFFFFF00);
         }},
        {"owned map of unknown kind",
         [](Bytes& b, const Layout& l) {
             // DataPage works on a Page, so the page is copied out just to find the slot; the
             // damage itself goes into b. slot->start counts from the start of the page, hence the
             // page offset added below.
             jet::Page page{};
             std::memcpy(page.data(), b.data() + std::size_t{l.ownedMap.page} * kPage, kPage);
             auto slot = jet::DataPage(page).slot(l.ownedMap.row);
             // The first byte of a usage map row tells its kind.
             b[std::size_t{l.ownedMap.page} * kPage + slot->start] = 0x07;
         }},
        {"owned map turned into a reference map to garbage",
         [](Bytes& b, const Layout& l) {
             jet::Page page{};
             std::memcpy(page.data(), b.data() + std::size_t{l.ownedMap.page} * kPage, kPage);
             auto slot = jet::DataPage(page).slot(l.ownedMap.row);
             const std::size_t row = std::size_t{l.ownedMap.page} * kPage + slot->start;
             // Changes the kind byte, then overwrites the four bytes after it, which this kind
             // reads as a page number.
             b[row] = 0x01;
             put32(b, row + 1, 3);  // a TDEF page, not a bitmap page
         }},
        {"slot count huge",
         [](Bytes& b, const Layout& l) {
             put16(b, l.dataPage * kPage + jet::DataPage::kSlotCountOffset, 0xFFFF);
         }},
        {"slot offsets garbled",
         [](Bytes& b, const Layout& l) {
             // Slot entries are two bytes with the low byte first, so stepping by 2 * i changes
             // the low byte of the first three. The flags in the high byte stay as they were, and
             // XOR with a value other than zero is sure to change each offset.
             for (std::size_t i = 0; i < 3; ++i)
                 b[l.dataPage * kPage + jet::DataPage::kHeaderSize + 2 * i] ^= 0x5A;
         }},
        {"moved-row pointer to itself",
         [](Bytes& b, const Layout& l) {
             jet::Page page{};
             std::memcpy(page.data(), b.data() + std::size_t{l.dataPage} * kPage, kPage);
             auto slot = jet::DataPage(page).slot(0);
             // The + 1 reaches the high byte of the entry for slot 0, and the 16-bit flag is
             // shifted down to match. Using |= keeps the offset bits, so the slot still leads to
             // the same row bytes.
             b[l.dataPage * kPage + jet::DataPage::kHeaderSize + 1] |=
                 jet::DataPage::kOverflow >> 8;  // on slot 0
             // Page in the upper bits and row 0 in the low byte: the pointer names the very slot
             // it is stored in.
             put32(b, l.dataPage * kPage + slot->start, l.dataPage << 8);
         }},
    };
    testsupport::TempFolder dir;
    for (const Damage& d : cases) {
        Bytes bytes = original;
        d.apply(bytes, at);
        const auto path = dir.file("damaged.mdb");
        jettest::writeBytes(path, bytes);
        try {
            // Reads through the catalog, the definitions and the rows, because the cases go wrong
            // at different stages and opening alone would not reach them all.
            jettest::readEverything(path.string());
            ADD_FAILURE() << d.what << ": read without an error";
        } catch (const jet::Error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(path.string() + ": ", 0), 0u)
                << d.what << ": " << e.what();
        }
    }
}

// Random byte damage over every page but the header: reading must end, with or without an
// error. Deterministic seeds keep the run repeatable.
TEST(JetDamagedFiles, RandomGarblingNeverCrashes) {
    testsupport::TempFolder dir;
    for (const char* name : {"test2V2000.mdb", "overflowTestV2000.mdb", "compIndexTestV2000.mdb"}) {
        const Bytes original = jettest::readBytes(testsupport::fixturePath(name));
        // Seeded anew for each file, so the damage done to one does not depend on which files came
        // before it.
        std::mt19937 random(20261214);
        int errors = 0;
        for (int round = 0; round < 60; ++round) {
            Bytes bytes = original;
            // Both bounds are included: the lowest is the first byte after the header page and the
            // highest is the last byte of the file.
            std::uniform_int_distribution<std::size_t> where(kPage, bytes.size() - 1);
            // Up to 40 bytes change in a round; a place may be drawn twice, or be given the value
            // it already had, so some rounds can read without an error.
            for (int k = 0; k < 40; ++k) bytes[where(random)] = static_cast<std::uint8_t>(random());
            const auto path = dir.file("garbled.mdb");
            jettest::writeBytes(path, bytes);
            try {
                jettest::readEverything(path.string());
            } catch (const jet::Error&) {
                // Only jet::Error is accepted. Any other exception leaves the loop and fails the
                // test.
                ++errors;
            }
        }
        // Guards the test itself: with no error in 60 rounds, the damage would not be reaching
        // anything that is read.
        EXPECT_GT(errors, 0) << name;
    }
}

TEST(JetDamagedFiles, LongValueChainThatLoopsIsAnError) {
    const auto source = testsupport::fixturePath("test2V2000.mdb");
    auto db = jet::Database::open(source.string(), jet::OpenMode::ReadOnly);
    const jet::TableDefinition t = db->table("MSP_PROJECTS");
    jet::TableReader reader(db->file(), t);
    const jet::RowId id = reader.readAll().front().id;
    jet::RowId storedAt;
    // The stored bytes are needed rather than decoded values, because decoding would already have
    // followed the reference to the long value.
    const auto raw = reader.readRawRow(id, &storedAt);
    ASSERT_TRUE(raw);
    jet::RowDecoder decoder(db->file(), t, nullptr);
    std::vector<jet::RowDecoder::Field> fields;
    // Finds where each column lies in the raw row without reading its value.
    decoder.locate(jet::ByteView(raw->data(), raw->size()), fields);
    const auto column = static_cast<std::size_t>(t.columnIndex("RESERVED_BINARY_DATA"));
    ASSERT_TRUE(fields[column].present);
    const std::uint8_t* ref = raw->data() + fields[column].offset;
    // The top two bits of the fourth byte tell how the long value is stored; both clear means a
    // chain of parts, the one form that can loop.
    ASSERT_EQ(ref[3] & 0xC0, 0);  // a chain
    // The four bytes after that hold the pointer to the first part.
    const jet::RowId first = jet::RowId::fromPointer(jet::le32(ref + 4));

    // Make the first part of the chain point at itself.
    Bytes bytes = jettest::readBytes(source);
    jet::Page page{};
    std::memcpy(page.data(), bytes.data() + std::size_t{first.page} * kPage, kPage);
    const auto slot = jet::DataPage(page).slot(first.row);
    ASSERT_TRUE(slot);
    // A part begins with the pointer to the next one, so writing the part's own pointer there
    // closes the loop at the first step.
    put32(bytes, std::size_t{first.page} * kPage + slot->start, first.toPointer());
    testsupport::TempFolder dir;
    jettest::writeBytes(dir.file("loop.mdb"), bytes);
    auto damaged = jet::Database::open(dir.file("loop.mdb").string(), jet::OpenMode::ReadOnly);
    try {
        // Opening and reading the definition still succeed on this file; the loop is met when the
        // row's long value is put together.
        damaged->readRows(damaged->table("MSP_PROJECTS"));
        FAIL() << "no error";
    } catch (const jet::Error& e) {
        EXPECT_NE(std::string(e.what()).find("loops"), std::string::npos) << e.what();
    }
}

}  // namespace
