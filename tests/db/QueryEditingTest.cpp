/*
 * Changes records through a query and checks both the snapshot in memory and the rows that reach
 * the file. The fixture opens one query on a table with at least three rows, and each
 * parameterised test runs on several tables. A change starts with setValue(), edit(), append() or
 * insert(), stays pending in the current record, and is written by post() or by a move, or thrown
 * away by cancel() or close(). After the changes, stored() reads the file again with a second
 * query, so a test does not depend on what the first query believes.
 */
#include "TestDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>
#include <QFile>

#include <unistd.h>
#include <stdexcept>
#include <string>

namespace {

// A table the editing tests change: a copy of a real Access file, the table and one text
// column. The tests need three rows; a table with fewer gets its missing rows added first.
struct EditedTable {
    const char* file;  // nullptr: a new database
    const char* table;
    const char* textColumn;
};

// What a validation throws to refuse a post; it must reach the caller unchanged.
struct Refusal : std::runtime_error {
    Refusal() : std::runtime_error("Operation aborted") {}
};

class QueryEditing : public testing::TestWithParam<EditedTable> {
protected:
    // Both branches build a temporary that becomes copy_ directly, so no TestDatabase is copied or
    // moved along with its folder and connection.
    QueryEditing()
        : copy_(GetParam().file ? TestDatabase(QString::fromUtf8(GetParam().file))
                                : TestDatabase(TestDatabase::New{})),
          text_(QString::fromUtf8(GetParam().textColumn)),
          query_(&copy_.connection()) {
        query_.addSqlLine(QStringLiteral("select * from ") + QString::fromUtf8(GetParam().table));
        // Filling comes before the counting handlers are set, so the rows added here do not count
        // as posts and each test starts with both counters at 0.
        fillToThreeRows();
        query_.afterPost = [this](db::Query&) { ++afterPostRuns_; };
        query_.afterDelete = [this](db::Query&) { ++afterDeleteRuns_; };
        query_.open();
        for (int guard = 0; !query_.eof() && guard < 3; ++guard) {
            original_.append(query_.asString(text_));
            query_.next();
        }
        // The loop above ran to the end, so the query goes back to record 1, where the tests
        // expect to start.
        query_.first();
    }

    // Adds only what is missing: an empty table gets "added 0", "added 1" and "added 2", while a
    // table with two rows gets just "added 2". The query is closed afterwards so that the
    // constructor can open it again on the finished table.
    void fillToThreeRows() {
        query_.open();
        for (int row = query_.recordCount(); row < 3; ++row) {
            query_.append();
            query_.setValue(text_, QStringLiteral("added %1").arg(row));
            query_.post();
        }
        query_.close();
    }

    // The text column of every row as a fresh query reads it from the file, sorted.
    QStringList stored() {
        db::Query fresh(&copy_.connection());
        // The statement comes from the query under test, so both read the same table. A change
        // still pending there does not show in this result.
        fresh.addSqlLine(query_.sql().join(' '));
        fresh.open();
        QStringList values;
        for (int guard = 0; !fresh.eof() && guard <= fresh.recordCount(); ++guard) {
            values.append(fresh.asString(text_));
            fresh.next();
        }
        // Sorting makes the comparison independent of where the file puts a new row.
        values.sort();
        return values;
    }

    static QStringList sorted(QStringList values) {
        values.sort();
        return values;
    }

    // The order of these members matters. query_ holds a pointer to the connection inside copy_,
    // so copy_ has to be built first and destroyed last.
    TestDatabase copy_;
    QString text_;
    db::Query query_;
    QStringList original_;  // the text column of the three rows, in snapshot order
    int afterPostRuns_ = 0;
    int afterDeleteRuns_ = 0;
};

TEST_P(QueryEditing, AppendedRecordIsWrittenAtPost) {
    int inserted = 0;
    QObject::connect(&query_, &db::Query::recordInserted, [&](int number) { inserted = number; });
    query_.append();
    EXPECT_EQ(query_.state(), db::QueryState::Inserting);
    // The signal carries the number of the new record: after three existing rows, an appended one
    // is number 4.
    EXPECT_EQ(inserted, 4);
    EXPECT_EQ(query_.recordNumber(), 4);
    EXPECT_EQ(query_.recordCount(), 4);
    // A new record starts with nulls and counts as unmodified until a value is set.
    EXPECT_TRUE(query_.isNull(text_));
    EXPECT_FALSE(query_.modified());
    query_.setValue(text_, QStringLiteral("Four"));
    EXPECT_TRUE(query_.modified());
    query_.post();
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    EXPECT_EQ(afterPostRuns_, 1);
    EXPECT_EQ(query_.asString(text_), "Four");
    EXPECT_EQ(query_.recordNumber(), 4);
    query_.post();  // nothing pending: nothing happens
    query_.cancel();
    EXPECT_EQ(afterPostRuns_, 1);
    EXPECT_EQ(stored(), sorted(original_ << "Four"));
}

TEST_P(QueryEditing, MovingPostsAChangedRecordAndDropsAnUnchangedOne) {
    int beforePostRuns = 0;
    query_.beforePost = [&](db::Query&) { ++beforePostRuns; };
    // Setting a value while browsing starts the edit by itself; edit() need not be called first.
    query_.setValue(text_, QStringLiteral("Uno"));
    EXPECT_EQ(query_.state(), db::QueryState::Editing);
    // The move first posts the changed record and then steps on, so the query ends at record 2 in
    // the browsing state.
    query_.next();
    EXPECT_EQ(beforePostRuns, 1);
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    EXPECT_EQ(query_.recordNumber(), 2);

    query_.edit();
    query_.setValue(text_, original_[1]);  // the value it had
    // The flag reflects a real difference from the stored value, not the mere call of setValue().
    // The next move therefore drops the edit without running beforePost.
    EXPECT_FALSE(query_.modified());
    query_.last();
    EXPECT_EQ(beforePostRuns, 1);
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);

    // Append settles too; an unchanged new record is dropped by the next move or append.
    query_.setValue(text_, QStringLiteral("Tres"));
    // This append posts "Tres", the second run of beforePost. The next append drops the blank
    // record before adding its own, so the count is 4 and not 5, and first() brings it back to 3.
    query_.append();
    EXPECT_EQ(beforePostRuns, 2);
    query_.append();
    EXPECT_EQ(query_.recordCount(), 4);
    query_.first();
    EXPECT_EQ(query_.recordCount(), 3);
    EXPECT_EQ(beforePostRuns, 2);
    EXPECT_EQ(stored(), sorted({"Uno", original_[1], "Tres"}));
}

TEST_P(QueryEditing, RefusedPostKeepsTheRecordAndStopsTheMove) {
    query_.beforePost = [](db::Query&) { throw Refusal(); };
    query_.moveTo(2);
    query_.setValue(text_, QStringLiteral("changed"));
    // A move has to post before it leaves the record. When the handler throws, the move is given
    // up, its own exception type comes through, and the edit stays open on record 2.
    EXPECT_THROW(query_.next(), Refusal);
    EXPECT_THROW(query_.append(), Refusal);
    EXPECT_THROW(query_.moveTo(1), Refusal);
    EXPECT_THROW(query_.post(), Refusal);
    EXPECT_EQ(query_.state(), db::QueryState::Editing);
    EXPECT_EQ(query_.recordNumber(), 2);
    EXPECT_EQ(query_.recordCount(), 3);
    EXPECT_EQ(query_.asString(text_), "changed");
    query_.cancel();
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    // Cancelling brings back the value from before the edit and returns to browsing.
    EXPECT_EQ(query_.asString(text_), original_[1]);
    EXPECT_EQ(afterPostRuns_, 0);

    // Closing drops a pending change without asking the handler.
    query_.setValue(text_, QStringLiteral("dropped"));
    query_.close();
    EXPECT_EQ(stored(), sorted(original_));
}

TEST_P(QueryEditing, CancelledNewRecordLeavesTheSnapshot) {
    query_.moveTo(2);
    // The new record takes number 2 and pushes the old second record to 3. Cancelling takes it out
    // again, so number 2 is the old record once more.
    query_.insert();  // before the current record
    EXPECT_EQ(query_.recordNumber(), 2);
    EXPECT_EQ(query_.recordCount(), 4);
    query_.setValue(text_, QStringLiteral("between"));
    query_.cancel();
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    EXPECT_EQ(query_.recordCount(), 3);
    EXPECT_EQ(query_.recordNumber(), 2);
    EXPECT_EQ(query_.asString(text_), original_[1]);

    // An unchanged new record before the target is dropped; the target is still reached.
    query_.insert();
    // With the blank record at 2, number 4 means the old third record. Dropping the blank one
    // shifts that record to 3, so the move follows the record and not the number.
    query_.moveTo(4);
    EXPECT_EQ(query_.recordCount(), 3);
    EXPECT_EQ(query_.recordNumber(), 3);
    EXPECT_EQ(query_.asString(text_), original_[2]);

    query_.moveTo(2);
    query_.insert();
    query_.setValue(text_, QStringLiteral("between"));
    query_.post();
    EXPECT_EQ(query_.recordNumber(), 2);
    // The posted record keeps its place at 2 in the snapshot, so the old second record is now the
    // next one.
    query_.next();
    EXPECT_EQ(query_.asString(text_), original_[1]);
    EXPECT_EQ(stored(), sorted(original_ << "between"));
}

TEST_P(QueryEditing, DeleteRemovesTheRowOrDropsARecordBeingInserted) {
    int removed = 0;
    QObject::connect(&query_, &db::Query::recordRemoved, [&](int) { ++removed; });
    query_.append();
    query_.setValue(text_, QStringLiteral("never saved"));
    // The record never reached the file, so nothing is deleted there and afterDelete stays silent.
    // The snapshot still loses a record, which is why recordRemoved is sent.
    query_.remove();
    EXPECT_EQ(afterDeleteRuns_, 0);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    EXPECT_EQ(query_.recordCount(), 3);

    query_.moveTo(2);
    query_.setValue(text_, QStringLiteral("edited, then deleted"));
    // The pending edit is thrown away and the stored row is deleted. The query stays at number 2,
    // which is now the old third record.
    query_.remove();
    EXPECT_EQ(afterDeleteRuns_, 1);
    EXPECT_EQ(query_.state(), db::QueryState::Browsing);
    EXPECT_EQ(query_.recordCount(), 2);
    EXPECT_EQ(query_.recordNumber(), 2);
    EXPECT_EQ(query_.asString(text_), original_[2]);
    EXPECT_EQ(stored(), sorted({original_[0], original_[2]}));
    // Here the last record is deleted from position 2, so the query must settle on the one that
    // remains for the next remove() to work.
    query_.remove();
    query_.remove();
    EXPECT_EQ(query_.recordCount(), 0);
    EXPECT_TRUE(query_.eof());
    // The refused call on an empty snapshot does not count: afterDelete has run once for each of
    // the three stored rows.
    EXPECT_THROW(query_.remove(), db::DbError);
    EXPECT_EQ(afterDeleteRuns_, 3);
    EXPECT_EQ(stored(), QStringList());
}

TEST_P(QueryEditing, TextLongerThanTheColumnIsRefusedNotCut) {
    const int limit = query_.maxLength(text_);
    // The lengths below are built from the limit, so a column that reports 0 would make this test
    // meaningless.
    ASSERT_GT(limit, 0);
    query_.append();
    // setValue() accepts the long text; the length is checked at post(). The record then stays
    // pending, so a shorter value can be set and posted.
    query_.setValue(text_, QString(limit + 1, QLatin1Char('x')));
    try {
        query_.post();
        FAIL() << "posted " << limit + 1 << " characters";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("too long"), std::string::npos) << e.what();
    }
    EXPECT_EQ(query_.state(), db::QueryState::Inserting);
    // This character takes two bytes in UTF-8, so filling the column with it shows that the limit
    // counts characters and not bytes.
    const QString longest(limit, QChar(0x00E9));
    query_.setValue(text_, longest);
    query_.post();
    EXPECT_EQ(stored(), sorted(original_ << longest));
}

TEST_P(QueryEditing, ChangesByAnotherUserRefuseThePost) {
    db::Connection other;
    other.setConnectionString(TestDatabase::connectionText(copy_.path()));
    other.open();
    db::Query theirs(&other);
    theirs.addSqlLine(query_.sql().join(' '));
    theirs.open();
    // The second connection changes row 1 and deletes row 2 after query_ has taken its snapshot,
    // so query_ still shows the old values of both.
    theirs.setValue(text_, QStringLiteral("theirs"));
    theirs.post();
    theirs.moveTo(2);
    theirs.remove();

    query_.setValue(text_, QStringLiteral("mine"));
    try {
        query_.post();
        FAIL() << "posted over another user's change";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("changed or removed by another user"),
                  std::string::npos)
            << e.what();
    }
    // The refused edit stays pending, and it must be cancelled before the move below, which would
    // otherwise try to post it again.
    EXPECT_EQ(query_.state(), db::QueryState::Editing);
    EXPECT_EQ(afterPostRuns_, 0);
    query_.cancel();

    query_.moveTo(2);
    EXPECT_THROW(query_.remove(), db::DbError);
    // The failed delete leaves the snapshot at three records, although the file now holds only two
    // rows.
    EXPECT_EQ(query_.recordCount(), 3);
    EXPECT_EQ(afterDeleteRuns_, 0);
    EXPECT_EQ(stored(), sorted({"theirs", original_[2]}));
}

TEST_P(QueryEditing, FileInUseByAccessRefusesThePost) {
    QString lockPath = copy_.path();
    lockPath.replace(QStringLiteral(".mdb"), QStringLiteral(".ldb"));
    // Access keeps a lock file with this ending beside a database in use. An empty one is enough
    // here: its presence alone makes post() refuse.
    QFile lockFile(lockPath);
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.close();
    query_.append();
    query_.setValue(text_, QStringLiteral("Four"));
    EXPECT_THROW(query_.post(), db::DbError);
    EXPECT_EQ(query_.state(), db::QueryState::Inserting);
    lockFile.remove();
    // The refusal lost nothing, so the same pending record can be posted once the lock file is
    // gone.
    query_.post();
    EXPECT_EQ(stored(), sorted(original_ << "Four"));
}

TEST(QueryOnReadOnlyFile, ReadsButRefusesThePost) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    TestDatabase copy(QStringLiteral("V2000_no-password.mdb"));
    // The permission is taken away after the connection was opened. Reading and even append()
    // still work; only post() has to write and so fails.
    ASSERT_TRUE(QFile::setPermissions(copy.path(), QFile::ReadOwner));
    db::Query query(&copy.connection());
    query.addSqlLine(QStringLiteral("select * from Table1"));
    query.open();
    EXPECT_EQ(query.recordCount(), 3);
    query.append();
    query.setValue("Data", QStringLiteral("Four"));
    try {
        query.post();
        FAIL() << "posted to a read-only file";
    } catch (const db::DbError& e) {
        EXPECT_NE(std::string(e.what()).find("read-only"), std::string::npos) << e.what();
    }
    EXPECT_EQ(query.state(), db::QueryState::Inserting);
    query.cancel();
    EXPECT_EQ(query.recordCount(), 3);
}

// Three tables run through every test above: two from existing files and one in a new database,
// which starts empty and gets all its rows from fillToThreeRows().
INSTANTIATE_TEST_SUITE_P(Tables, QueryEditing,
                         testing::Values(EditedTable{"delTestV2000.mdb", "Table", "a"},
                                         EditedTable{"V2000_no-password.mdb", "Table1", "Data"},
                                         EditedTable{nullptr, "tblClients", "FullName"}));

}  // namespace
