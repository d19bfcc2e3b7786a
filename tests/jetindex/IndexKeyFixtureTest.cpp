// Index keys and index checks against every index of the Access-made files.
#include <gtest/gtest.h>

#include <cctype>

#include "IndexTestSupport.h"
#include "platform/jet/Error.h"
#include "platform/jet/IndexCheck.h"
#include "platform/jet/IndexKey.h"

namespace {

// Resolves each index column by its column number, not by its position in the table. A number that
// finds no column is skipped, and one Text or Memo column is enough for true.
bool hasTextColumn(const jet::TableDefinition& table, const jet::RealIndex& index) {
    for (const jet::IndexColumn& ic : index.columns) {
        const jet::Column* c = table.columnByNumber(ic.number);
        if (c && (c->type() == jet::ColumnType::Text || c->type() == jet::ColumnType::Memo))
            return true;
    }
    return false;
}

// Looks at every text value of the row, indexed or not. UTF-8 writes non-ASCII characters only
// with bytes of 0x80 and above, so testing single bytes is enough.
bool isAscii(const std::vector<jet::Value>& values) {
    for (const jet::Value& v : values)
        if (v.isText())
            for (unsigned char c : v.asText())
                if (c >= 0x80) return false;
    return true;
}

// Running totals that compareStoredKeys adds to and never resets, so one object can sum several
// files. The kinds overlap: a text entry in a descending index counts under entries, textEntries
// and descendingEntries.
struct Tally {
    std::size_t entries = 0;
    std::size_t textEntries = 0;
    std::size_t nonAsciiTextEntries = 0;
    std::size_t descendingEntries = 0;
};

// Compares every entry of every index whose column types have key writers with the key
// our encoder makes from the row the entry points at.
void compareStoredKeys(const std::filesystem::path& file, Tally& tally) {
    auto db = jet::Database::open(file.string(), jet::OpenMode::ReadOnly);
    for (const jet::TableDefinition& table : jetindex::allTables(*db)) {
        for (const jet::RealIndex& index : table.realIndexes) {
            SCOPED_TRACE(table.name + " / " + jet::indexName(table, index));
            std::size_t mismatches = 0;
            for (const jet::IndexEntry& entry : jetindex::indexEntries(*db, table, index)) {
                const auto values = db->readRow(table, entry.row);
                // A failed ASSERT leaves only this function, with the tally partly filled. It has
                // to stop here because the row is dereferenced below.
                ASSERT_TRUE(values) << "entry points at no live row";
                std::optional<std::string> key;
                try {
                    key = jet::rowIndexKey(table, index, *values, file.string());
                } catch (const jet::Error& e) {
                    // Only column types without a key writer may end here.
                    EXPECT_TRUE(jet::unwritableIndexReason(table)) << e.what();
                    // The cause lies in the column types, which all entries of the index share, so
                    // the rest of this index is given up. This entry is not tallied.
                    break;
                }
                ASSERT_TRUE(key);
                // The counter rises only when the keys differ, and just the first five are
                // printed. With 12 wrong keys the log shows five of them and the check after the
                // loop reports 12.
                if (*key != entry.key && ++mismatches <= 5)
                    ADD_FAILURE() << "row at page " << entry.row.page << " row " << entry.row.row
                                  << ": ours " << jetindex::hex(*key) << ", stored "
                                  << jetindex::hex(entry.key);
                ++tally.entries;
                if (hasTextColumn(table, index)) {
                    ++tally.textEntries;
                    if (!isAscii(*values)) ++tally.nonAsciiTextEntries;
                }
                // Only the direction of the first column decides whether an entry counts as
                // descending.
                if (!index.columns.empty() && !index.columns.front().ascending)
                    ++tally.descendingEntries;
            }
            EXPECT_EQ(mismatches, 0u);
        }
    }
}

class StoredKeys : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(StoredKeys, AreTheKeysOfTheirRows) {
    Tally tally;
    compareStoredKeys(GetParam(), tally);
}

TEST_P(StoredKeys, PassTheIndexCheck) {
    auto db = jet::Database::open(GetParam().string(), jet::OpenMode::ReadOnly);
    for (const jet::TableDefinition& table : jetindex::allTables(*db))
        for (const std::string& problem : jet::checkIndexes(*db, table))
            ADD_FAILURE() << table.name << ": " << problem;
}

TEST_P(StoredKeys, UseTheGeneralSortOrderForText) {
    auto db = jet::Database::open(GetParam().string(), jet::OpenMode::ReadOnly);
    for (const jet::TableDefinition& table : jetindex::allTables(*db)) {
        const auto reason = jet::unwritableIndexReason(table);
        if (reason) {
            // A table may be unwritable for some other reason and still pass; only a reason that
            // mentions the sort order fails.
            EXPECT_EQ(reason->find("sort order"), std::string::npos) << *reason;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AccessMadeFiles, StoredKeys,
                         ::testing::ValuesIn(testsupport::allFixtures()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so a stem like "a-b 1" becomes "a_b_1". Names must also be
                             // unique, so two files whose stems differ only in punctuation would
                             // clash.
                             std::string name = info.param.stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(StoredKeysOverall, CoverWhatTheFilesHold) {
    // So that the comparison really covered them: Long and text keys, Latin-1, Greek,
    // Cyrillic and CJK texts, a descending index.
    Tally tally;
    for (const auto& file : testsupport::allFixtures()) compareStoredKeys(file, tally);
    // These are lower bounds, so adding fixture files cannot break them, while losing files or
    // skipping their indexes can.
    EXPECT_GE(tally.entries, 3300u);
    EXPECT_GE(tally.textEntries, 600u);
    EXPECT_GE(tally.nonAsciiTextEntries, 7u);
    EXPECT_GE(tally.descendingEntries, 512u);
}

}  // namespace
