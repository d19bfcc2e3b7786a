// Row layouts built byte by byte: null mask, variable-column table, rows shorter than the
// current column count, columns stored against their type's usual kind, and damaged rows.

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "JetTestFiles.h"
#include "platform/jet/Error.h"
#include "platform/jet/PageFile.h"
#include "platform/jet/RowDecoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

jet::Column column(const char* name, jet::ColumnType type, std::uint16_t number, bool fixed,
                   std::uint16_t offsetOrVarIndex, std::uint16_t length = 0) {
    jet::Column c;
    c.name = name;
    c.typeCode = static_cast<std::uint8_t>(type);
    c.number = number;
    c.flags = static_cast<std::uint8_t>((fixed ? jet::kColumnFixed : 0) | jet::kColumnNullable);
    // One argument serves both kinds: a byte offset into the fixed area, or an index into the
    // table of variable columns. The field that does not apply keeps its default.
    if (fixed)
        c.fixedOffset = offsetOrVarIndex;
    else
        c.varIndex = offsetOrVarIndex;
    c.length = length;
    return c;
}

// Id Long fixed @0, Name Text var #0, Flag Boolean, Count Long stored as variable (var #1),
// Amount Currency fixed @4.
jet::TableDefinition sampleTable() {
    jet::TableDefinition t;
    t.name = "Sample";
    t.maxColumns = 5;
    t.varColumnCount = 2;
    // Id takes bytes 0 to 3 of the fixed area and Amount bytes 4 to 11, so a full fixed area is 12
    // bytes. Flag can share offset 0 with Id because a Boolean takes its value from the null mask
    // and has no bytes of its own.
    t.columns = {column("Id", jet::ColumnType::Long, 0, true, 0),
                 column("Name", jet::ColumnType::Text, 1, false, 0, 100),
                 column("Flag", jet::ColumnType::Boolean, 2, true, 0),
                 column("Count", jet::ColumnType::Long, 3, false, 1),
                 column("Amount", jet::ColumnType::Currency, 4, true, 4)};
    return t;
}

void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// column_count, fixed area, variable values, then eod, the reversed offsets, n and the
// null mask (bit set = present) as the format stores them.
Bytes makeRow(std::uint16_t columnCount, const Bytes& fixed, const std::vector<Bytes>& vars,
              const std::vector<bool>& present) {
    Bytes row;
    put16(row, columnCount);
    row.insert(row.end(), fixed.begin(), fixed.end());
    std::vector<std::uint16_t> offsets;
    for (const Bytes& v : vars) {
        // Offsets count from the start of the row, including the two bytes of the column count.
        // With 12 fixed bytes the first variable value is at 14; if it is 5 bytes long, the next
        // is at 19.
        offsets.push_back(static_cast<std::uint16_t>(row.size()));
        row.insert(row.end(), v.begin(), v.end());
    }
    put16(row, static_cast<std::uint16_t>(row.size()));  // eod
    // Writes the last offset first. Testing before the decrement lets the unsigned index stop at
    // 0, and with no variable values the loop does not run.
    for (std::size_t i = offsets.size(); i-- > 0;) put16(row, offsets[i]);
    put16(row, static_cast<std::uint16_t>(vars.size()));
    // Rounded up to whole bytes: five columns need (5 + 7) / 8 = 1 byte. Columns with no entry in
    // present keep a 0 bit and count as null.
    Bytes mask((columnCount + 7) / 8, 0);
    for (std::size_t i = 0; i < present.size() && i < columnCount; ++i)
        if (present[i]) mask[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
    row.insert(row.end(), mask.begin(), mask.end());
    return row;
}

Bytes le32(std::int32_t v) {
    Bytes b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}
Bytes le64(std::int64_t v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Decodes hand-made rows against the sample table. The decoder wants a page file, but these rows
// hold everything themselves, so an empty file is enough and mainly supplies the name for error
// messages.
class RowLayout : public ::testing::Test {
protected:
    void SetUp() override {
        jettest::writeBytes(dir.file("empty.mdb"), {});
        file.emplace(dir.file("empty.mdb").string(), jet::OpenMode::ReadOnly);
    }
    std::vector<jet::Value> decode(const Bytes& row) {
        jet::RowDecoder decoder(*file, table, nullptr);
        std::vector<jet::Value> values;
        decoder.decode(jet::ByteView(row.data(), row.size()), values);
        return values;
    }
    testsupport::TempFolder dir;
    // Optional because it can be opened only after SetUp() has written the file. It is declared
    // after dir and so destroyed before it, which closes the file before the folder goes.
    std::optional<jet::PageFile> file;
    jet::TableDefinition table = sampleTable();
};

TEST_F(RowLayout, DecodesEveryKindOfColumn) {
    const Bytes fixed = cat(le32(7), le64(123400));
    // The FF FE mark announces compressed text with one byte per character. Without it, text takes
    // two bytes per character, as in the rows further down.
    const Bytes name = {0xFF, 0xFE, 'A', 'n', 'n'};
    const auto values = decode(makeRow(5, fixed, {name, le32(-3)}, {1, 1, 1, 1, 1}));
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0], jet::Value(std::int64_t{7}));
    EXPECT_EQ(values[1], jet::Value("Ann"));
    EXPECT_EQ(values[2], jet::Value(true));
    EXPECT_EQ(values[3], jet::Value(std::int64_t{-3}));  // a Long in the variable area
    EXPECT_EQ(values[4], jet::Value(std::int64_t{123400}));
}

TEST_F(RowLayout, NullMaskDecidesNullsAndBooleans) {
    const Bytes fixed = cat(le32(7), le64(0));
    // Only Id and Count have their bits set. Name has an entry of length zero as well as a clear
    // bit, and must come out as null, not as empty text.
    const auto values = decode(makeRow(5, fixed, {{}, le32(1)}, {1, 0, 0, 1, 0}));
    EXPECT_EQ(values[0], jet::Value(std::int64_t{7}));
    EXPECT_TRUE(values[1].isNull());
    EXPECT_EQ(values[2], jet::Value(false));
    EXPECT_EQ(values[3], jet::Value(std::int64_t{1}));
    EXPECT_TRUE(values[4].isNull());  // null fixed columns still occupy their bytes
}

TEST_F(RowLayout, RowWrittenBeforeColumnsWereAddedReadsThemAsNull) {
    // Written when the table had only Id and Name: two columns, one variable.
    const auto values = decode(makeRow(2, le32(9), {{'h', 0, 'i', 0}}, {1, 1}));
    EXPECT_EQ(values[0], jet::Value(std::int64_t{9}));
    EXPECT_EQ(values[1], jet::Value("hi"));
    // Flag lies outside the row's two columns like the others, but a Boolean has no null state and
    // reads as false.
    EXPECT_EQ(values[2], jet::Value(false));
    EXPECT_TRUE(values[3].isNull());
    EXPECT_TRUE(values[4].isNull());
}

TEST_F(RowLayout, VariableColumnBeyondTheRowsOffsetTableIsNull) {
    const Bytes fixed = cat(le32(1), le64(0));
    // Count's bit is set but the row holds only one var-offset entry.
    const auto values = decode(makeRow(5, fixed, {{'x', 0}}, {1, 1, 0, 1, 0}));
    EXPECT_EQ(values[1], jet::Value("x"));
    EXPECT_TRUE(values[3].isNull());
}

TEST_F(RowLayout, DamagedRowsAreErrors) {
    const Bytes fixed = cat(le32(1), le64(0));
    const Bytes good = makeRow(5, fixed, {{'x', 0}, le32(2)}, {1, 1, 1, 1, 1});
    struct Damage {
        const char* what;
        Bytes row;
    };
    Bytes eodBeyond = good;
    // The row is 2 + 12 + 2 + 4 = 20 bytes up to eod and 29 in all. Counting back over the mask
    // (1), n (2), two offsets (4) and eod (2) gives index 20, the low byte of eod, which changes
    // from 20 to 255.
    eodBeyond[good.size() - 1 - 2 - 4 - 2] = 0xFF;  // eod far beyond the data
    Bytes countBeyond = good;
    // Index 27, just before the mask: n goes from 2 to 0x7F02, or 32514 variable columns.
    countBeyond[good.size() - 1 - 1] = 0x7F;  // high byte of n
    Bytes shortLong = makeRow(5, fixed, {{'x', 0}, {1, 2}}, {1, 1, 1, 1, 1});
    // The fixed area holds just Id's four bytes, while Amount is marked present and needs bytes 4
    // to 11.
    Bytes fixedBeyond = makeRow(5, le32(1), {{'x', 0}, le32(2)}, {1, 1, 1, 1, 1});
    // In the third case the row claims 255 columns, which needs a mask of 32 bytes in a row of
    // three.
    const Damage cases[] = {
        {"empty row", {}},
        {"one byte", {5}},
        {"mask longer than the row", {0xFF, 0x00, 0x01}},
        {"eod beyond the row", eodBeyond},
        {"var count beyond the row", countBeyond},
        {"Long stored in 2 bytes", shortLong},
        {"fixed column beyond the fixed area", fixedBeyond},
    };
    for (const Damage& d : cases) {
        try {
            decode(d.row);
            ADD_FAILURE() << d.what << ": no error";
        } catch (const jet::Error& e) {
            // The error has to name the file and the table, though decode() is handed nothing but
            // the bytes of the row.
            EXPECT_NE(std::string(e.what()).find("empty.mdb"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Sample"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
