// Index maintenance through the row writer on real files: thousands of inserts (leaf
// splits, a root that becomes a node), deletes (pages freed, the tree shrinking back to an
// empty leaf), key-changing updates; after each step our index check passes, walking the
// index finds every row in key order, and mdbtools and mdb-reader still read the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "IndexTestSupport.h"
#include "platform/jet/CreateDatabase.h"
#include "platform/jet/IndexCheck.h"
#include "platform/jet/IndexKey.h"
#include "platform/jet/IndexTree.h"
#include "platform/jet/PageTransaction.h"
#include "platform/jet/SortKey.h"
#include "platform/jet/TableWriter.h"
#include "platform/jet/UsageMap.h"

namespace {

using testsupport::TempFolder;

// Short random texts over letters of both cases, digits, space, hyphen, apostrophe,
// Latin-1 letters, Greek, Cyrillic and CJK, so that keys have accent, crazy and
// unprintable sections.
std::string randomText(std::mt19937& rng) {
    static const std::vector<std::string> pool = {"a",
                                                  "B",
                                                  "c",
                                                  "D",
                                                  "e",
                                                  "m",
                                                  "S",
                                                  "z",
                                                  "0",
                                                  "7",
                                                  " ",
                                                  "-",
                                                  "'",
                                                  "\xC3\xA9",
                                                  "\xC3\x84",
                                                  "\xC3\xB1",
                                                  "\xC3\x9F",
                                                  "\xCE\xB1",
                                                  "\xCE\xA9",
                                                  "\xD0\xB6",
                                                  "\xD0\x94",
                                                  "\xE6\xBC\xA2",
                                                  "\xE5\xAD\x97",
                                                  "\xE3\x81\x8B"};
    std::uniform_int_distribution<std::size_t> length(0, 24);
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += pool[pick(rng)];
    return text;
}

enum class Oracles { Ask, Skip };

void expectIndexesExact(const std::string& path, const std::string& tableName, std::size_t rows,
                        Oracles oracles = Oracles::Ask) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    for (const std::string& problem : jet::checkIndexes(*db, table)) ADD_FAILURE() << problem;
    EXPECT_EQ(db->readRows(table).size(), rows);
    if (oracles == Oracles::Skip) return;
    if (auto count = jetindex::mdbJsonRowCount(path, tableName)) {
        EXPECT_EQ(*count, rows) << "mdb-json";
    }
    if (auto count = jetindex::mdbReaderRowCount(path, tableName)) {
        EXPECT_EQ(*count, rows) << "mdb-reader";
    }
}

// The rows of the index's entries, in index order, must be the live rows ordered by the
// index's column (text: Access's General order).
void expectTextIndexOrder(const std::string& path, const std::string& tableName,
                          const std::string& column) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    const int position = table.columnIndex(column);
    for (const jet::RealIndex& index : table.realIndexes) {
        if (index.columns.size() != 1 ||
            table.columnByNumber(index.columns[0].number)->name != column)
            continue;
        const auto entries = jetindex::indexEntries(*db, table, index);
        std::optional<std::string> previous;
        for (const jet::IndexEntry& entry : entries) {
            const auto values = db->readRow(table, entry.row);
            ASSERT_TRUE(values);
            const jet::Value& v = (*values)[static_cast<std::size_t>(position)];
            if (v.isNull()) continue;
            if (previous) {
                ASSERT_LE(jet::compareText(*previous, v.asText()), 0)
                    << *previous << " / " << v.asText();
            }
            previous = v.asText();
        }
        return;
    }
    ADD_FAILURE() << "no index on " << column;
}

std::set<std::uint32_t> indexPages(const std::string& path, const std::string& tableName,
                                   std::size_t realIndex) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    const jet::UsageMap map =
        jet::UsageMap::read(db->file(), table.realIndexes.at(realIndex).pagesMap);
    return {map.pages().begin(), map.pages().end()};
}

std::size_t realIndexOn(const std::string& path, const std::string& tableName,
                        const std::string& column) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    for (std::size_t i = 0; i < table.realIndexes.size(); ++i)
        if (table.columnByNumber(table.realIndexes[i].columns.at(0).number)->name == column)
            return i;
    throw std::runtime_error("no index on " + column);
}

std::vector<jet::Row> liveRows(const std::string& path, const std::string& tableName) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    return db->readRows(db->table(tableName));
}

jet::RowValues textRow(const std::string& path, const std::string& tableName,
                       const std::string& column, const std::string& text) {
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table(tableName);
    jet::RowValues values(table.columns.size());
    values[static_cast<std::size_t>(table.columnIndex(column))] = text;
    return values;
}

TEST(IndexMaintenance, TextAndAutoNumberIndexesThroughInsertsUpdatesAndDeletes) {
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testUnicodeCompV2003.mdb");
    const std::size_t textIndex = realIndexOn(path, "Table", "Unicode");
    const std::size_t keyIndex = realIndexOn(path, "Table", "ID");
    const std::size_t pagesBefore = indexPages(path, "Table", textIndex).size();
    std::uint32_t uniqueBefore = 0;
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        uniqueBefore = db->table("Table").realIndexes[keyIndex].uniqueEntryCount;
    }

    std::mt19937 rng(20261214);
    std::vector<jet::RowValues> rows;
    for (int i = 0; i < 3000; ++i)
        rows.push_back(textRow(path, "Table", "Unicode", randomText(rng)));
    jet::TableWriter(path).insertMany("Table", rows);

    expectIndexesExact(path, "Table", 3008);
    expectTextIndexOrder(path, "Table", "Unicode");
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition table = db->table("Table");
        for (const jet::RealIndex& index : table.realIndexes)
            EXPECT_EQ(jetindex::pageType(*db, index.rootPage), jet::IndexPage::kNodeType)
                << "the root became a node";
        EXPECT_EQ(table.realIndexes[keyIndex].uniqueEntryCount, uniqueBefore + 3000);
    }
    const std::set<std::uint32_t> grown = indexPages(path, "Table", textIndex);
    EXPECT_GT(grown.size(), pagesBefore + 10);

    // Change the key of every third row.
    std::vector<jet::Row> live = liveRows(path, "Table");
    jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
        for (std::size_t i = 0; i < live.size(); i += 3) {
            jet::RowValues values = live[i].values;
            values[1] = randomText(rng);
            editor.update(live[i].id, live[i].values, values);
        }
    });
    expectIndexesExact(path, "Table", 3008);
    expectTextIndexOrder(path, "Table", "Unicode");

    // Delete all but the 100 rows whose texts sort last, in random order: the leaves of the
    // text index that empty are freed (pages are not merged, so only empty ones go).
    live = liveRows(path, "Table");
    std::stable_sort(live.begin(), live.end(), [](const jet::Row& a, const jet::Row& b) {
        return jet::textOrderingKey(a.values[1].isNull() ? "" : a.values[1].asText()) <
               jet::textOrderingKey(b.values[1].isNull() ? "" : b.values[1].asText());
    });
    std::vector<jet::Row> doomed(live.begin(), live.end() - 100);
    std::shuffle(doomed.begin(), doomed.end(), rng);
    jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
        for (const jet::Row& row : doomed) editor.remove(row.id, row.values);
    });
    expectIndexesExact(path, "Table", 100);
    expectTextIndexOrder(path, "Table", "Unicode");
    const std::set<std::uint32_t> shrunk = indexPages(path, "Table", textIndex);
    EXPECT_LT(shrunk.size(), grown.size() / 2);
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::UsageMap global = jet::UsageMap::read(db->file(), jet::UsageMapRef{1, 0});
        for (std::uint32_t page : grown) {
            if (shrunk.count(page)) continue;
            EXPECT_TRUE(global.contains(page))
                << "freed index page " << page << " is free in the global map";
            EXPECT_EQ(jetindex::pageType(*db, page), 0) << page;
        }
    }

    // The rest: each index is one empty leaf on its root page again.
    live = liveRows(path, "Table");
    jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
        for (const jet::Row& row : live) editor.remove(row.id, row.values);
    });
    expectIndexesExact(path, "Table", 0);
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table("Table");
    for (const jet::RealIndex& index : table.realIndexes) {
        EXPECT_EQ(jetindex::pageType(*db, index.rootPage), jet::IndexPage::kLeafType);
        EXPECT_TRUE(jetindex::indexEntries(*db, table, index).empty());
        EXPECT_EQ(jet::UsageMap::read(db->file(), index.pagesMap).pages(),
                  std::vector<std::uint32_t>{index.rootPage});
    }
}

TEST(IndexMaintenance, InterleavedChangesOverManyCommits) {
    // Inserts, key changes and deletes mixed inside each commit, so that splits, separator
    // updates and page removals meet in the same pages.
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testUnicodeCompV2003.mdb");
    std::mt19937 rng(4242);
    std::size_t rows = 8;
    for (int commit = 0; commit < 8; ++commit) {
        std::vector<jet::Row> live = liveRows(path, "Table");
        std::shuffle(live.begin(), live.end(), rng);
        const std::size_t deletes = live.size() / 3;
        jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
            for (std::size_t i = 0; i < live.size(); ++i) {
                if (i < deletes) {
                    editor.remove(live[i].id, live[i].values);
                } else if (i % 4 == 0) {
                    jet::RowValues values = live[i].values;
                    values[1] = randomText(rng);
                    editor.update(live[i].id, live[i].values, values);
                }
                if (i % 2 == 0) editor.insert(jet::RowValues{jet::Value(), randomText(rng)});
            }
            for (int extra = 0; extra < 300; ++extra)
                editor.insert(jet::RowValues{jet::Value(), randomText(rng)});
        });
        rows = rows - deletes + (live.size() + 1) / 2 + 300;
        SCOPED_TRACE("commit " + std::to_string(commit));
        expectIndexesExact(path, "Table", rows, Oracles::Skip);
    }
    expectIndexesExact(path, "Table", rows);
    expectTextIndexOrder(path, "Table", "Unicode");
}

// Levels of the index: 1 for a root leaf.
int treeDepth(jet::Database& db, const jet::RealIndex& index) {
    std::uint32_t page = index.rootPage;
    for (int depth = 1; depth < 16; ++depth) {
        jet::Page raw{};
        db.file().read(page, raw);
        const jet::IndexPage decoded = jet::IndexPage::decode(raw, page, db.path());
        if (decoded.leaf) return depth;
        page = decoded.entries.empty() ? decoded.tail : decoded.entries.front().child;
    }
    return 16;
}

TEST(IndexMaintenance, LongTextKeysGrowAndShrinkAThreeLevelTree) {
    // Keys of 150 to 255 characters: about a dozen per page, so some hundreds of rows need
    // node pages below the root, and node pages split too.
    TempFolder dir;
    const std::string path = dir.copyOfFixture("testUnicodeCompV2003.mdb");
    const std::size_t textIndex = realIndexOn(path, "Table", "Unicode");
    std::mt19937 rng(99);
    std::uniform_int_distribution<std::size_t> length(150, 255);
    std::uniform_int_distribution<int> letter(0, 5);
    std::size_t rows = 8;
    for (int commit = 0; commit < 3; ++commit) {
        std::vector<jet::RowValues> batch;
        for (int i = 0; i < 500; ++i) {
            std::string text;
            for (std::size_t n = length(rng); n > 0; --n)
                text += static_cast<char>("abcAB-"[letter(rng)]);
            batch.push_back(textRow(path, "Table", "Unicode", text));
        }
        jet::TableWriter(path).insertMany("Table", batch);
        rows += batch.size();
    }
    expectIndexesExact(path, "Table", rows);
    expectTextIndexOrder(path, "Table", "Unicode");
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        EXPECT_GE(treeDepth(*db, db->table("Table").realIndexes[textIndex]), 3);
    }

    // Delete in random order, in commits of 700 rows, down to nothing.
    std::vector<jet::Row> live = liveRows(path, "Table");
    std::shuffle(live.begin(), live.end(), rng);
    for (std::size_t from = 0; from < live.size(); from += 700) {
        const std::size_t to = std::min(from + 700, live.size());
        jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
            for (std::size_t i = from; i < to; ++i) editor.remove(live[i].id, live[i].values);
        });
        rows -= to - from;
        expectIndexesExact(path, "Table", rows, Oracles::Skip);
        expectTextIndexOrder(path, "Table", "Unicode");
    }
    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::RealIndex index = db->table("Table").realIndexes[textIndex];
    EXPECT_EQ(treeDepth(*db, index), 1);
    EXPECT_EQ(jet::UsageMap::read(db->file(), index.pagesMap).pages(),
              std::vector<std::uint32_t>{index.rootPage});
}

// Texts of 150 to 255 characters: about a dozen index entries per page.
std::string longText(std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> length(150, 255);
    std::uniform_int_distribution<int> letter(0, 5);
    std::string text;
    for (std::size_t n = length(rng); n > 0; --n) text += static_cast<char>("abcAB-"[letter(rng)]);
    return text;
}

// One commit of inserts in random key order, then one of deletes, key changes and inserts
// mixed, each touching more index pages than a tree holds decoded: the pages it lets go are
// written and read again. The same commits with the commit's pages set aside after every row
// (a limit of 4 pages) give a file equal byte for byte.
TEST(IndexMaintenance, LargeCommitsLetPagesGoAndReadThemBackUnchanged) {
    TempFolder dir;
    const std::string held = dir.copyOfFixture("testUnicodeCompV2003.mdb");
    const std::string setAside = dir.file("set-aside.mdb").string();
    std::filesystem::copy_file(held, setAside);
    const std::size_t textIndex = realIndexOn(held, "Table", "Unicode");

    auto commits = [&](const std::string& path) {
        std::mt19937 rng(77);
        std::vector<jet::RowValues> rows;
        for (int i = 0; i < 2400; ++i)
            rows.push_back(textRow(path, "Table", "Unicode", longText(rng)));
        jet::TableWriter(path).insertMany("Table", rows);
        std::vector<jet::Row> live = liveRows(path, "Table");
        std::shuffle(live.begin(), live.end(), rng);
        // Made before the commit: reading the table waits for the commit lock.
        const jet::RowValues blank = textRow(path, "Table", "Unicode", "");
        jetindex::editTable(path, "Table", [&](jet::TableEditor& editor) {
            for (std::size_t i = 0; i < live.size(); ++i) {
                if (i % 3 == 0) {
                    editor.remove(live[i].id, live[i].values);
                } else if (i % 3 == 1) {
                    jet::RowValues values = live[i].values;
                    values[1] = longText(rng);
                    editor.update(live[i].id, live[i].values, values);
                }
                if (i % 4 == 0) {
                    jet::RowValues added = blank;
                    added[1] = longText(rng);
                    editor.insert(added);
                }
            }
        });
    };
    commits(held);
    {
        jet::HeldPagesLimit small(4);
        commits(setAside);
    }

    const std::size_t rows = 8 + 2400 - (2408 + 2) / 3 + (2408 + 3) / 4;
    expectIndexesExact(held, "Table", rows);
    expectTextIndexOrder(held, "Table", "Unicode");
    EXPECT_GT(indexPages(held, "Table", textIndex).size(), jet::IndexTree::kMaxHeldPages);
    EXPECT_TRUE(jetindex::fileBytes(held) == jetindex::fileBytes(setAside))
        << "setting the commit's pages aside changed what it wrote";
    EXPECT_FALSE(std::filesystem::exists(setAside + "-journal"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "nothing but the two files is left in the folder";
}

TEST(IndexMaintenance, AccessBuiltTwoLevelDescendingIndexWithSharedPrefixes) {
    // compIndexTestV2000.mdb: 512 rows, a descending Long index that Access stored as a
    // root node over two leaves, one of them with prefix-compressed entries.
    TempFolder dir;
    const std::string path = dir.copyOfFixture("compIndexTestV2000.mdb");
    std::mt19937 rng(7);
    // Half of the new keys repeat three values, so equal keys fill whole pages.
    std::uniform_int_distribution<std::int64_t> value(-2000, 2000);
    std::uniform_int_distribution<std::int64_t> repeated(-1, 1);
    std::vector<jet::Row> live = liveRows(path, "Table1");
    std::shuffle(live.begin(), live.end(), rng);
    jetindex::editTable(path, "Table1", [&](jet::TableEditor& editor) {
        for (std::size_t i = 0; i < 300; ++i) editor.remove(live[i].id, live[i].values);
        for (int i = 0; i < 1500; ++i) {
            jet::RowValues values(3);
            values[0] = i % 2 ? value(rng) : repeated(rng);
            values[1] = "agent " + std::to_string(i);
            editor.insert(values);
        }
    });
    expectIndexesExact(path, "Table1", 512 - 300 + 1500);

    auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
    const jet::TableDefinition table = db->table("Table1");
    const auto entries = jetindex::indexEntries(*db, table, table.realIndexes[0]);
    ASSERT_EQ(entries.size(), 512u - 300u + 1500u);
    std::int64_t previous = INT64_MAX;
    for (const jet::IndexEntry& entry : entries) {
        const std::int64_t v = (*db->readRow(table, entry.row))[0].asInt();
        EXPECT_LE(v, previous) << "descending order";
        previous = v;
    }
}

TEST(IndexMaintenance, CreatedDatabaseWithThousandsOfClients) {
    TempFolder dir;
    const std::string path = dir.file("clients.mdb").string();
    jet::createDatabase(path);
    std::vector<jet::RowValues> rows;
    for (int i = 0; i < 6000; ++i) {
        jet::RowValues values(3);
        values[1] = "Client " + std::to_string(i);
        values[2] = "client" + std::to_string(i) + "@example.org";
        rows.push_back(values);
    }
    jet::TableWriter(path).insertMany("tblClients", rows);
    expectIndexesExact(path, "tblClients", 6000);
    {
        auto db = jet::Database::open(path, jet::OpenMode::ReadOnly);
        const jet::TableDefinition table = db->table("tblClients");
        ASSERT_EQ(table.realIndexes.size(), 1u);
        EXPECT_EQ(jetindex::pageType(*db, table.realIndexes[0].rootPage),
                  jet::IndexPage::kNodeType);
        for (const jet::TableDefinition& system : jetindex::allTables(*db))
            for (const std::string& problem : jet::checkIndexes(*db, system))
                ADD_FAILURE() << system.name << ": " << problem;
    }

    std::vector<jet::Row> live = liveRows(path, "tblClients");
    std::mt19937 rng(3);
    std::shuffle(live.begin(), live.end(), rng);
    jetindex::editTable(path, "tblClients", [&](jet::TableEditor& editor) {
        for (std::size_t i = 0; i < 5000; ++i) editor.remove(live[i].id, live[i].values);
    });
    expectIndexesExact(path, "tblClients", 1000);

    // New rows after the deletes take the next AutoNumbers and land at the right edge.
    rows.resize(500);
    jet::TableWriter(path).insertMany("tblClients", rows);
    expectIndexesExact(path, "tblClients", 1500);
}

}  // namespace
