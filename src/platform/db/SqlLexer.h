#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace db::sql {

// The words the statement subset gives a meaning to. Matched without regard to case;
// any other word is a name (of a table or a column).
enum class Keyword { None, Select, From, Where, And, Or, Is, Not, Null, Order, By, Asc, Desc };

enum class TokenKind { Word, Integer, Star, Comma, LeftParen, RightParen, Equals, End };

// One token of a statement. `position` is the 1-based character position of its first
// character in the statement text; `text` views the statement text, which must outlive
// the token list.
struct Token {
    TokenKind kind = TokenKind::End;
    Keyword keyword = Keyword::None;  // for words only
    QStringView text;
    std::int64_t integer = 0;  // for integers only
    int position = 0;
};

// Splits `statement` into tokens, ending with one End token. Blanks, tabs and line breaks
// separate tokens. An integer is a run of digits with an optional leading minus sign.
// Throws DbError naming the position of the first character that starts no token, or of an
// integer that does not fit in 64 bits.
std::vector<Token> tokenize(const QString& statement);

// How a token is shown in a syntax error: quoted text, or "the end of the statement".
QString describe(const Token& token);

// Throws DbError "Syntax error at position <position>: <message>".
[[noreturn]] void throwSyntaxError(int position, const QString& message);

}  // namespace db::sql
