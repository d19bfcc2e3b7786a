/*
 * Opens queries on temporary copies of real Access files and checks what a caller sees while
 * reading: the order of the records, the current position, the field values and the errors. A
 * query takes its statement line by line, builds a snapshot in open(), and is then moved through
 * by number or step by step. The ordering and narrowing tests share readColumn(), which gathers
 * one column as text so that a whole result can be compared with a short list. Tests of refused
 * statements check that a failed open() leaves the query closed.
 */
#include "TestDatabase.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Opens `statement` on `connection` and reads `column` of every record, first to last.
std::vector<QString> readColumn(db::Connection& connection, const QString& statement,
                                const QString& column) {
    db::Query query(&connection);
    query.addSqlLine(statement);
    query.open();
    std::vector<QString> values;
    // The guard ends the loop even if next() never brings the query to its end. With three records
    // a good walk takes three passes; a stuck one stops after four, and the extra value makes the
    // caller's comparison fail.
    for (int guard = 0; !query.eof() && guard <= query.recordCount(); ++guard) {
        values.push_back(query.asString(column));
        query.next();
    }
    return values;
}

std::vector<QString> texts(std::initializer_list<const char*> items) {
    std::vector<QString> result;
    for (const char* item : items) result.push_back(QString::fromUtf8(item));
    return result;
}

TEST(QueryBrowsing, WalksTheSnapshot) {
    TestDatabase copy(QStringLiteral("V2000_no-password.mdb"));
    db::Query query(&copy.connection());
    EXPECT_EQ(query.state(), db::QueryState::Closed);
    query.addSqlLine(QStringLiteral("select *"));
    query.addSqlLine(QStringLiteral("from Table1"));
    int afterOpenRuns = 0;
    // Adding the record count, not 1, checks two things at once: the handler runs once, and the
    // snapshot is already filled when it does. A second run would give 6, and a run before loading
    // would give 0.
    query.afterOpen = [&](db::Query& q) { afterOpenRuns += q.recordCount(); };
    query.open();
    EXPECT_EQ(afterOpenRuns, 3);
    EXPECT_EQ(query.state(), db::QueryState::Browsing);
    EXPECT_EQ(query.fieldNames(), QStringList({"ID", "Data"}));
    EXPECT_EQ(query.recordCount(), 3);
    EXPECT_EQ(query.recordNumber(), 1);
    EXPECT_TRUE(query.bof());
    EXPECT_FALSE(query.eof());
    // Field names match without regard to case.
    EXPECT_EQ(query.asString("data"), "One");
    EXPECT_EQ(query.asInteger("id"), 1);
    EXPECT_EQ(query.value("DATA").toString(), "One");
    EXPECT_EQ(query.maxLength("Data"), 255);
    // Only the text column has a length limit to report; the numeric ID column gives 0.
    EXPECT_EQ(query.maxLength("ID"), 0);
    EXPECT_THROW(query.value("missing"), db::DbError);

    // Two steps from record 1 reach record 3, and eof is still false there. It turns true only
    // when a further step finds nothing to move to.
    query.next();
    query.next();
    EXPECT_EQ(query.recordNumber(), 3);
    EXPECT_FALSE(query.eof());
    query.next();  // past the last record: eof, still on the last
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordNumber(), 3);
    EXPECT_EQ(query.asString("Data"), "Three");
    // At eof the current record is still number 3, so one step back lands on number 2 and not on
    // the last record again.
    query.prior();
    EXPECT_EQ(query.asString("Data"), "Two");
    EXPECT_FALSE(query.eof());
    query.first();
    EXPECT_EQ(query.recordNumber(), 1);
    query.last();
    EXPECT_EQ(query.recordNumber(), 3);
    // Record numbers start at 1. With three records, 4 is out of range and throws, and the
    // position stays at 2, which the reopening below relies on.
    query.moveTo(2);
    EXPECT_EQ(query.asInteger("ID"), 2);
    EXPECT_THROW(query.moveTo(4), db::DbError);

    // The statement stays fixed while open; opening again keeps the position.
    EXPECT_THROW(query.clearSql(), db::DbError);
    EXPECT_THROW(query.addSqlLine("x"), db::DbError);
    query.open();
    EXPECT_EQ(query.recordNumber(), 2);

    query.close();
    EXPECT_EQ(query.state(), db::QueryState::Closed);
    EXPECT_FALSE(query.isOpen());
    try {
        query.first();
        FAIL() << "moved on a closed query";
    } catch (const db::DbError& e) {
        EXPECT_STREQ(e.what(), "Cannot perform this operation on a closed dataset");
    }
    // A closed query has no snapshot, so even asking for the count or a value throws. It does not
    // answer 0 or empty text.
    EXPECT_THROW(query.recordCount(), db::DbError);
    EXPECT_THROW(query.asString("Data"), db::DbError);
    // Closing lifts the lock on the statement, so the text can be cleared again.
    query.clearSql();
    EXPECT_TRUE(query.sql().isEmpty());
}

TEST(QueryBrowsing, EmptyTableIsAtItsEnd) {
    TestDatabase copy(QStringLiteral("bigIndexTestV2000.mdb"));
    db::Query query(&copy.connection());
    query.addSqlLine(QStringLiteral("SELECT * FROM table1"));
    query.open();
    // With no records there is no current one: the number is 0, and the query is at its beginning
    // and its end together.
    EXPECT_EQ(query.recordCount(), 0);
    EXPECT_EQ(query.recordNumber(), 0);
    EXPECT_TRUE(query.eof());
    EXPECT_TRUE(query.bof());
    // Moving in an empty snapshot does nothing and does not throw, so callers need no check for
    // emptiness first.
    query.first();
    query.next();
    query.last();
    EXPECT_TRUE(query.eof());
    // Nulls read as empty text and 0.
    EXPECT_EQ(query.asString("col1"), QString());
    EXPECT_EQ(query.asInteger("col1"), 0);
    EXPECT_TRUE(query.isNull("col1"));
    // Reading without a current record gives blank values, but changing or deleting needs a real
    // record and throws.
    EXPECT_THROW(query.remove(), db::DbError);
    EXPECT_THROW(query.setValue("col1", "x"), db::DbError);
}

TEST(QueryBrowsing, OrdersTextAsAccessDoes) {
    TestDatabase copy(QStringLiteral("testUnicodeCompV2003.mdb"));
    // Access's own text index on this column lists the rows in this order.
    const std::vector<QString> accessOrder = texts({"8", "6", "2", "1", "7", "4", "3", "5"});
    EXPECT_EQ(readColumn(copy.connection(), "select * from Table order by Unicode", "ID"),
              accessOrder);
    EXPECT_EQ(readColumn(copy.connection(), "select * from Table order by unicode asc", "ID"),
              accessOrder);
    // The eight rows have distinct keys, so descending order must be the exact reverse of the
    // ascending list.
    const std::vector<QString> reversed(accessOrder.rbegin(), accessOrder.rend());
    EXPECT_EQ(readColumn(copy.connection(), "select * from Table order by Unicode desc", "ID"),
              reversed);
    EXPECT_EQ(readColumn(copy.connection(), "select * from Table order by ID desc", "ID"),
              texts({"8", "7", "6", "5", "4", "3", "2", "1"}));
}

TEST(QueryBrowsing, NullsFirstAndTiesKeepTableOrder) {
    TestDatabase copy(QStringLiteral("testIndexPropertiesV2000.mdb"));
    // Rows 1, 3, 5 and 8 tie in data and come first as nulls. The second key, row desc, then
    // decides among them: row8, row5, row3, row1.
    EXPECT_EQ(
        readColumn(copy.connection(), "select * from TableIgnoreNulls1 order by data, row desc",
                   "row"),
        texts({"row8", "row5", "row3", "row1", "row7", "row6", "row2", "row4", "row9", "row0"}));
    EXPECT_EQ(
        readColumn(copy.connection(), "select * from TableIgnoreNulls1 order by data", "row"),
        texts({"row1", "row3", "row5", "row8", "row7", "row6", "row2", "row4", "row9", "row0"}));
    // Descending order moves the tied rows to the end but does not reverse them: they stay row1,
    // row3, row5, row8. The sort must therefore be stable with a reversed comparison; reversing
    // the finished ascending list would break this.
    EXPECT_EQ(
        readColumn(copy.connection(), "select * from TableIgnoreNulls1 order by data desc", "row"),
        texts({"row0", "row9", "row4", "row2", "row6", "row7", "row1", "row3", "row5", "row8"}));
}

// Builds a statement that keeps only the listed ids. For {5, 3} the last part reads "and ((id = 5)
// OR (id = 3) ) order by unicode asc". An empty list gives "and ()", which open() refuses as a
// syntax error.
QString narrowingStatement(const std::vector<int>& ids) {
    QString text = QStringLiteral("select id, unicode from Table where (id is not null) and (");
    for (std::size_t j = 0; j < ids.size(); ++j) {
        text += QStringLiteral("(id = %1").arg(ids[j]);
        text += j + 1 == ids.size() ? QStringLiteral(") ") : QStringLiteral(") OR ");
    }
    return text + QStringLiteral(") order by unicode asc");
}

TEST(QueryBrowsing, NarrowsToTheListedIds) {
    TestDatabase copy(QStringLiteral("testUnicodeCompV2003.mdb"));
    db::Connection& connection = copy.connection();
    EXPECT_EQ(readColumn(connection, narrowingStatement({4}), "id"), texts({"4"}));
    // The result follows the order by clause and not the order of the ids in the list. An id
    // without a row, such as 99 below, adds nothing and is no error.
    EXPECT_EQ(readColumn(connection, narrowingStatement({5, 3}), "id"), texts({"3", "5"}));
    EXPECT_EQ(readColumn(connection, narrowingStatement({1, 2, 5, 7, 8, 99}), "id"),
              texts({"8", "2", "1", "7", "5"}));

    // 50,000 ids, most of them absent, with every row's id among them.
    std::vector<int> many;
    for (int id = 50000; id >= 1; --id) many.push_back(id);
    EXPECT_EQ(readColumn(connection, narrowingStatement(many), "id"),
              texts({"8", "6", "2", "1", "7", "4", "3", "5"}));

    db::Query query(&connection);
    query.addSqlLine(narrowingStatement({3, 5}));
    query.open();
    // The statement says "id, unicode", but the fields carry the spelling used in the table.
    EXPECT_EQ(query.fieldNames(), QStringList({"ID", "Unicode"}));
    EXPECT_EQ(query.recordCount(), 2);
    EXPECT_EQ(query.asString("Unicode"), QString::fromUtf8("Мир"));
}

// A statement that open() must refuse, and a piece of text that the error message must contain.
struct BadStatement {
    const char* text;
    const char* detail;
};

TEST(QueryBrowsing, RefusedStatementsLeaveTheQueryClosed) {
    TestDatabase copy(QStringLiteral("testUnicodeCompV2003.mdb"));
    // Positions count characters from 1. In the first statement the closing parenthesis of "()" is
    // character 59, where a condition was expected; in "select id, name from Table" the unknown
    // name starts at 12.
    const BadStatement bad[] = {
        {"select id, unicode from Table where (id is not null) and () order by unicode asc",
         "Syntax error at position 59"},
        {"select * from Nowhere", "The table 'Nowhere' does not exist"},
        {"select id, name from Table", "Unknown column 'name' in table Table (position 12)"},
        {"select * from Table where name is null", "Unknown column 'name'"},
        {"select * from Table order by name", "Unknown column 'name'"},
        {"select * from Table where unicode = 1", "Data type mismatch"},
        {"select id, ID from Table", "listed twice"},
        {"", "Syntax error at position 1"},
    };
    for (const BadStatement& statement : bad) {
        SCOPED_TRACE(statement.text);
        db::Query query(&copy.connection());
        query.addSqlLine(QString::fromUtf8(statement.text));
        bool afterOpenRan = false;
        query.afterOpen = [&](db::Query&) { afterOpenRan = true; };
        try {
            query.open();
            // ADD_FAILURE lets the loop go on to the remaining statements, where FAIL would leave
            // the test at once.
            ADD_FAILURE() << "opened";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(statement.detail), std::string::npos) << e.what();
        }
        EXPECT_EQ(query.state(), db::QueryState::Closed);
        EXPECT_FALSE(afterOpenRan);
    }
}

TEST(QueryBrowsing, NeedsAnOpenConnection) {
    // Setting the statement needs no connection; open() is what refuses, both with a closed
    // connection and with none at all.
    db::Connection closed;
    db::Query query(&closed);
    query.addSqlLine(QStringLiteral("select * from T"));
    EXPECT_THROW(query.open(), db::DbError);
    db::Query orphan;
    orphan.addSqlLine(QStringLiteral("select * from T"));
    EXPECT_THROW(orphan.open(), db::DbError);
}

}  // namespace
