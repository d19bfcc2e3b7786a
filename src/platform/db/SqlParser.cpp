/*
 * Turns a statement into a SelectStatement by recursive descent. The whole text is split into
 * tokens first, and the parser then walks them once from left to right, one token of lookahead
 * being enough to choose each branch. The accept functions consume a token only if it fits and
 * report whether it did; the expect functions throw a syntax error at the current token instead.
 * Names are kept as written, and whether they exist is not checked here.
 */
#include "platform/db/SqlParser.h"

#include "platform/db/SqlLexer.h"

#include <utility>

namespace db::sql {
namespace {

class Parser {
public:
    explicit Parser(const QString& statement) : tokens_(tokenize(statement)) {}

    SelectStatement statement() {
        SelectStatement result;
        expectKeyword(Keyword::Select, "SELECT");
        selectList(result);
        expectKeyword(Keyword::From, "FROM");
        result.table = name("a table name");
        if (acceptKeyword(Keyword::Where)) {
            result.hasWhere = true;
            result.where = orList(0);
        }
        if (acceptKeyword(Keyword::Order)) {
            expectKeyword(Keyword::By, "BY");
            orderList(result);
        }
        // Without this check, leftovers such as the second name in "select * from t x" would be
        // silently ignored.
        if (peek().kind != TokenKind::End)
            fail(QStringLiteral("expected the end of the statement"));
        return result;
    }

private:
    const Token& peek() const { return tokens_[next_]; }

    // The End token is never passed, so peek() stays valid.
    const Token& take() {
        const Token& token = tokens_[next_];
        if (token.kind != TokenKind::End) ++next_;
        return token;
    }

    [[noreturn]] void fail(const QString& expectation) const {
        throwSyntaxError(peek().position,
                         expectation + QStringLiteral(", found ") + describe(peek()));
    }

    bool acceptKind(TokenKind kind) {
        if (peek().kind != kind) return false;
        take();
        return true;
    }

    bool acceptKeyword(Keyword keyword) {
        if (peek().kind != TokenKind::Word || peek().keyword != keyword) return false;
        take();
        return true;
    }

    void expectKeyword(Keyword keyword, const char* spelling) {
        if (!acceptKeyword(keyword))
            fail(QStringLiteral("expected %1").arg(QLatin1StringView(spelling)));
    }

    void expectKind(TokenKind kind, const char* spelling) {
        if (!acceptKind(kind)) fail(QStringLiteral("expected %1").arg(QLatin1StringView(spelling)));
    }

    NameRef name(const char* what) {
        // Keywords are reserved: a column called "order" cannot be named in a statement.
        if (peek().kind != TokenKind::Word || peek().keyword != Keyword::None)
            fail(QStringLiteral("expected %1").arg(QLatin1StringView(what)));
        const Token& token = take();
        // The text is copied because the token only views the statement, which the result may
        // outlive.
        return NameRef{token.text.toString(), token.position};
    }

    void selectList(SelectStatement& result) {
        if (acceptKind(TokenKind::Star)) {
            result.allColumns = true;
            return;
        }
        do {
            result.columns.push_back(name("'*' or a column name"));
        } while (acceptKind(TokenKind::Comma));
    }

    void orderList(SelectStatement& result) {
        do {
            OrderTerm term;
            term.column = name("a column name");
            // ASC only restates the default, so it is consumed and its result ignored.
            if (acceptKeyword(Keyword::Desc))
                term.descending = true;
            else
                acceptKeyword(Keyword::Asc);
            result.orderBy.push_back(std::move(term));
        } while (acceptKind(TokenKind::Comma));
    }

    // Appends `operand` to a list of `kind`, splicing in the operands of a parenthesised
    // list of the same kind so that the list stays flat.
    static void appendOperand(std::vector<Condition>& list, Condition::Kind kind,
                              Condition&& operand) {
        if (operand.kind == kind) {
            for (Condition& inner : operand.operands) list.push_back(std::move(inner));
        } else {
            list.push_back(std::move(operand));
        }
    }

    // Reads one level of the condition grammar: an Or list takes And lists as operands, and an And
    // list takes primaries, which is what makes AND bind tighter. "a = 1 or b = 2 and c = 3"
    // becomes an Or of two operands, the Equals on a and an And of the other two.
    Condition listOf(Condition::Kind kind, Keyword separator, int depth) {
        Condition first = kind == Condition::Kind::Or
                              ? listOf(Condition::Kind::And, Keyword::And, depth)
                              : primary(depth);
        // A single operand is returned unwrapped. This also lets the Or inside "(a = 1 or b = 2)
        // or c = 3" reach the outer list as an Or, where it is spliced in to give three operands.
        if (peek().kind != TokenKind::Word || peek().keyword != separator) return first;
        Condition list;
        list.kind = kind;
        appendOperand(list.operands, kind, std::move(first));
        while (acceptKeyword(separator)) {
            Condition operand = kind == Condition::Kind::Or
                                    ? listOf(Condition::Kind::And, Keyword::And, depth)
                                    : primary(depth);
            appendOperand(list.operands, kind, std::move(operand));
        }
        return list;
    }

    Condition orList(int depth) { return listOf(Condition::Kind::Or, Keyword::Or, depth); }

    Condition primary(int depth) {
        if (peek().kind == TokenKind::LeftParen) {
            // The depth starts at 0 and grows by one per open parenthesis, so with a limit of 100
            // the 101st nested one is refused; groups side by side do not add up.
            if (depth >= kMaxConditionDepth) fail(QStringLiteral("parentheses nested too deeply"));
            take();
            Condition inner = orList(depth + 1);
            expectKind(TokenKind::RightParen, "')'");
            return inner;
        }
        Condition comparison;
        comparison.column = name("'(' or a column name");
        if (acceptKind(TokenKind::Equals)) {
            if (peek().kind != TokenKind::Integer) fail(QStringLiteral("expected a whole number"));
            comparison.kind = Condition::Kind::Equals;
            comparison.value = take().integer;
            return comparison;
        }
        if (acceptKeyword(Keyword::Is)) {
            comparison.kind =
                acceptKeyword(Keyword::Not) ? Condition::Kind::IsNotNull : Condition::Kind::IsNull;
            expectKeyword(Keyword::Null, "NULL");
            return comparison;
        }
        fail(QStringLiteral("expected '=' or IS"));
    }

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
};

}  // namespace

SelectStatement parseSelect(const QString& statement) { return Parser(statement).statement(); }

}  // namespace db::sql
