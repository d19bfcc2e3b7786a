/*
 * Feeds statements to the parser as plain text and checks the structure or the error that comes
 * back, without a database. Accepted statements give a table, a column list, a tree of conditions
 * and sort keys; refused ones throw a DbError whose message begins with the position. Much of the
 * weight lies on long lists of ids joined by OR, which must stay one flat list, and on the limit
 * for nested parentheses.
 */
#include "platform/db/DbError.h"
#include "platform/db/SqlParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using db::sql::Condition;
using db::sql::parseSelect;

// Builds a statement with the ids 1 to terms. For 2 the list reads "((id = 1) OR (id = 2) )",
// including the space after the last term, which the parser has to accept.
QString narrowing(int terms) {
    QString text = QStringLiteral(
        "select id, fullname, email from tblClients where "
        "(id is not null) and (");
    for (int j = 0; j < terms; ++j) {
        text += QStringLiteral("(id = %1").arg(j + 1);
        text += j == terms - 1 ? QStringLiteral(") ") : QStringLiteral(") OR ");
    }
    return text + QStringLiteral(") order by fullname, email asc");
}

TEST(SqlParser, ReadsTheStatementsTheProgramSends) {
    const auto all = parseSelect(QStringLiteral("select * from tblSetup"));
    EXPECT_TRUE(all.allColumns);
    EXPECT_EQ(all.table.name, QStringLiteral("tblSetup"));
    EXPECT_FALSE(all.hasWhere);
    EXPECT_TRUE(all.orderBy.empty());

    // Keywords in capitals and a line break between the clauses make no difference. A sort key
    // without a direction is ascending, the same as one marked asc.
    const auto ordered =
        parseSelect(QStringLiteral("SELECT *\r\nFROM tblClients ORDER BY fullname, email asc"));
    ASSERT_EQ(ordered.orderBy.size(), 2u);
    EXPECT_EQ(ordered.orderBy[0].column.name, QStringLiteral("fullname"));
    EXPECT_FALSE(ordered.orderBy[0].descending);
    EXPECT_EQ(ordered.orderBy[1].column.name, QStringLiteral("email"));
    EXPECT_FALSE(ordered.orderBy[1].descending);

    const auto mixed = parseSelect(QStringLiteral("select * from T order by a desc, b"));
    // A direction belongs to its own key only: desc after a does not carry over to b.
    EXPECT_TRUE(mixed.orderBy[0].descending);
    EXPECT_FALSE(mixed.orderBy[1].descending);
}

TEST(SqlParser, NarrowingStatementBecomesFlatLists) {
    const auto two = parseSelect(
        QStringLiteral("select id, fullname, email from tblClients where (id is not null) and "
                       "((id = 12) OR (id = 40) ) order by fullname, email asc"));
    EXPECT_FALSE(two.allColumns);
    ASSERT_EQ(two.columns.size(), 3u);
    EXPECT_EQ(two.columns[2].name, QStringLiteral("email"));
    ASSERT_TRUE(two.hasWhere);
    ASSERT_EQ(two.where.kind, Condition::Kind::And);
    ASSERT_EQ(two.where.operands.size(), 2u);
    EXPECT_EQ(two.where.operands[0].kind, Condition::Kind::IsNotNull);
    // The outer AND has two operands: the null check and the whole list of ids. The parentheses
    // around each term leave no extra level in the tree.
    const Condition& ids = two.where.operands[1];
    ASSERT_EQ(ids.kind, Condition::Kind::Or);
    ASSERT_EQ(ids.operands.size(), 2u);
    EXPECT_EQ(ids.operands[0].value, 12);
    EXPECT_EQ(ids.operands[1].value, 40);

    // With a single id there is nothing to join, so the operand is the comparison itself and not
    // an OR holding one entry. Code that reads the tree must handle both shapes.
    const auto one = parseSelect(narrowing(1));
    ASSERT_EQ(one.where.operands.size(), 2u);
    EXPECT_EQ(one.where.operands[1].kind, Condition::Kind::Equals);
    EXPECT_EQ(one.where.operands[1].value, 1);

    // Parenthesised ORs inside an OR join the outer list.
    const auto nested = parseSelect(
        QStringLiteral("select * from T where (a = 1 or (a = 2 or a = -3)) or a is null"));
    ASSERT_EQ(nested.where.kind, Condition::Kind::Or);
    // The four entries are a = 1, a = 2, a = -3 and the null check, in the order written. The
    // minus sign is read as part of the number.
    ASSERT_EQ(nested.where.operands.size(), 4u);
    EXPECT_EQ(nested.where.operands[2].value, -3);
    EXPECT_EQ(nested.where.operands[3].kind, Condition::Kind::IsNull);

    // AND binds tighter than OR.
    const auto precedence =
        parseSelect(QStringLiteral("select * from T where a = 1 and b = 2 or c = 3"));
    ASSERT_EQ(precedence.where.kind, Condition::Kind::Or);
    // The statement reads as (a = 1 and b = 2) or c = 3, so the AND is the first operand of the
    // OR.
    EXPECT_EQ(precedence.where.operands[0].kind, Condition::Kind::And);
}

TEST(SqlParser, FiftyThousandTermsParseAsOneList) {
    const auto statement = parseSelect(narrowing(50000));
    const Condition& ids = statement.where.operands.at(1);
    // All terms stand side by side in one list, so the depth of the tree does not grow with the
    // number of ids.
    ASSERT_EQ(ids.operands.size(), 50000u);
    EXPECT_EQ(ids.operands.back().value, 50000);
}

// A refused statement, the position where the error must be reported, and a piece of the message.
// Positions count from 1; when something is missing at the end, the position is one past the last
// character, so "select" gives 7 and an empty text gives 1.
struct BadStatement {
    const char* text;
    int position;
    const char* detail;
};

class SqlSyntaxErrors : public testing::TestWithParam<BadStatement> {};

TEST_P(SqlSyntaxErrors, NameThePosition) {
    const BadStatement& bad = GetParam();
    try {
        parseSelect(QString::fromUtf8(bad.text));
        FAIL() << "accepted: " << bad.text;
    } catch (const db::DbError& e) {
        const std::string message = e.what();
        // Searching backwards from index 0 can match only at the very start, so this checks the
        // beginning of the message. The colon after the number keeps position 5 from matching 55.
        EXPECT_EQ(
            message.rfind("Syntax error at position " + std::to_string(bad.position) + ":", 0), 0u)
            << message;
        EXPECT_NE(message.find(bad.detail), std::string::npos) << message;
    }
}

// Wraps one comparison in the given number of parentheses; a depth of 2 gives "((a = 1))" after
// where.
QString deepNesting(int depth) {
    return QStringLiteral("select * from T where ") + QString(depth, QLatin1Char('(')) +
           QStringLiteral("a = 1") + QString(depth, QLatin1Char(')'));
}

// The position is where the offending word or character starts. In "select a, from T" the word
// from begins at 11, where a second column name was expected, since a keyword does not count as a
// name. In "a = 'x'" the quote at 27 is refused as a character, before the parser asks for a
// number.
INSTANTIATE_TEST_SUITE_P(
    Statements, SqlSyntaxErrors,
    testing::Values(BadStatement{"", 1, "expected SELECT, found the end of the statement"},
                    BadStatement{"update T set a = 1", 1, "expected SELECT, found 'update'"},
                    BadStatement{"select", 7, "expected '*' or a column name"},
                    BadStatement{"select a, from T", 11, "found 'from'"},
                    BadStatement{"select * tblClients", 10, "expected FROM"},
                    BadStatement{"select * from", 14, "expected a table name"},
                    BadStatement{"select * from T, U", 16, "expected the end"},
                    BadStatement{"select * from T where", 22, "expected '(' or a column name"},
                    BadStatement{
                        "select id from tblClients where (id is not null) and () order by id", 55,
                        "found ')'"},
                    BadStatement{"select * from T where (a = 1", 29, "expected ')'"},
                    BadStatement{"select * from T where a = 1 or", 31, "the end of the statement"},
                    BadStatement{"select * from T where a = 'x'", 27, "unexpected character '''"},
                    BadStatement{"select * from T where a = b", 27, "expected a whole number"},
                    BadStatement{"select * from T where a <> 1", 25, "unexpected character '<'"},
                    BadStatement{"select * from T where a is 1", 28, "expected NULL"},
                    BadStatement{"select * from T where a = 99999999999999999999", 27, "too large"},
                    BadStatement{"select * from T order fullname", 23, "expected BY"},
                    BadStatement{"select * from T order by a asc desc", 32, "expected the end"},
                    BadStatement{"select * from T; delete from T", 16, "unexpected character ';'"},
                    BadStatement{"select * from [T]", 15, "unexpected character '['"}));

TEST(SqlParser, LimitsNestingDepthInsteadOfRecursingWithoutBound) {
    // The limit itself is still accepted, and one level more is refused.
    EXPECT_NO_THROW(parseSelect(deepNesting(db::sql::kMaxConditionDepth)));
    EXPECT_THROW(parseSelect(deepNesting(db::sql::kMaxConditionDepth + 1)), db::DbError);
    // Input this deep must end in an ordinary DbError and not exhaust the call stack.
    EXPECT_THROW(parseSelect(deepNesting(100000)), db::DbError);
}

}  // namespace
