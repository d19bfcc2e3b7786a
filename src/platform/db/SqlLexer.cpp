#include "platform/db/SqlLexer.h"

#include "platform/db/DbError.h"
#include "platform/db/DbTexts.h"

#include <array>
#include <cstring>
#include <limits>
#include <utility>

namespace db::sql {
namespace {

constexpr std::array<std::pair<const char*, Keyword>, 12> kKeywords{{
    {"select", Keyword::Select},
    {"from", Keyword::From},
    {"where", Keyword::Where},
    {"and", Keyword::And},
    {"or", Keyword::Or},
    {"is", Keyword::Is},
    {"not", Keyword::Not},
    {"null", Keyword::Null},
    {"order", Keyword::Order},
    {"by", Keyword::By},
    {"asc", Keyword::Asc},
    {"desc", Keyword::Desc},
}};

// Called for every word of a statement that may hold 100,000 of them, so it folds the
// word once into a small buffer instead of comparing it case-insensitively 12 times.
Keyword keywordOf(QStringView word) {
    constexpr qsizetype kLongestKeyword = 6;
    if (word.size() > kLongestKeyword) return Keyword::None;
    char folded[kLongestKeyword + 1] = {};
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        folded[i] = static_cast<char>(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
    }
    for (const auto& [text, keyword] : kKeywords) {
        if (folded[0] == text[0] && std::strcmp(folded, text) == 0) return keyword;
    }
    return Keyword::None;
}

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool startsWord(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool continuesWord(QChar c) { return startsWord(c) || isDigit(c); }

// Reads the digits at `begin` (after an optional minus sign) into `value`; returns the
// index after the last digit.
qsizetype readInteger(const QString& text, qsizetype begin, std::int64_t& value) {
    const bool negative = text[begin] == u'-';
    qsizetype i = negative ? begin + 1 : begin;
    // Accumulate as a negative number so that the smallest 64-bit value fits too.
    std::int64_t magnitude = 0;
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size() && isDigit(text[i]); ++i) {
        const int digit = text[i].unicode() - u'0';
        if (magnitude < (kMin + digit) / 10)
            throwSyntaxError(int(begin + 1), QStringLiteral("the number is too large"));
        magnitude = magnitude * 10 - digit;
    }
    if (!negative && magnitude == kMin)
        throwSyntaxError(int(begin + 1), QStringLiteral("the number is too large"));
    value = negative ? magnitude : -magnitude;
    return i;
}

TokenKind punctuationKind(QChar c) {
    switch (c.unicode()) {
    case u'*': return TokenKind::Star;
    case u',': return TokenKind::Comma;
    case u'(': return TokenKind::LeftParen;
    case u')': return TokenKind::RightParen;
    case u'=': return TokenKind::Equals;
    default: return TokenKind::End;
    }
}

}  // namespace

void throwSyntaxError(int position, const QString& message) {
    throw DbError(QString::fromLatin1(kSyntaxError).arg(position).arg(message).toStdString());
}

QString describe(const Token& token) {
    if (token.kind == TokenKind::End) return QStringLiteral("the end of the statement");
    return QLatin1Char('\'') + token.text.toString() + QLatin1Char('\'');
}

std::vector<Token> tokenize(const QString& statement) {
    std::vector<Token> tokens;
    // A statement of "(id = n) OR " terms has about one token per three characters; every
    // token takes at least one character and most are followed by a blank.
    tokens.reserve(static_cast<std::size_t>(statement.size() / 2 + 2));
    qsizetype i = 0;
    const qsizetype size = statement.size();
    while (i < size) {
        const QChar c = statement[i];
        if (isBlank(c)) {
            ++i;
            continue;
        }
        Token token;
        token.position = int(i + 1);
        qsizetype end = i + 1;
        if (startsWord(c)) {
            while (end < size && continuesWord(statement[end])) ++end;
            token.kind = TokenKind::Word;
            token.keyword = keywordOf(QStringView(statement).mid(i, end - i));
        } else if (isDigit(c) || (c == u'-' && i + 1 < size && isDigit(statement[i + 1]))) {
            end = readInteger(statement, i, token.integer);
            token.kind = TokenKind::Integer;
        } else {
            token.kind = punctuationKind(c);
            if (token.kind == TokenKind::End) {
                throwSyntaxError(token.position,
                                 QStringLiteral("unexpected character '%1'").arg(c));
            }
        }
        token.text = QStringView(statement).mid(i, end - i);
        tokens.push_back(token);
        i = end;
    }
    Token endToken;
    endToken.position = int(size + 1);
    tokens.push_back(endToken);
    return tokens;
}

}  // namespace db::sql
