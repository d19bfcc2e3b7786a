#pragma once

#include "platform/db/SqlStatement.h"

#include <QString>

namespace db::sql {

// Parses the one statement form the data layer runs:
//
//   statement := SELECT select-list FROM name [WHERE or-list] [ORDER BY order-list]
//   select-list := '*' | name {',' name}
//   or-list   := and-list {OR and-list}
//   and-list  := primary {AND primary}
//   primary   := '(' or-list ')' | name '=' integer | name IS [NOT] NULL
//   order-list := name [ASC | DESC] {',' name [ASC | DESC]}
//
// Keywords and names are matched without regard to case. Anything else, an empty group
// "()" included, throws DbError "Syntax error at position N: ...". Lists are read in loops;
// only parentheses recurse, and their depth is limited, so any length of "(a = 1) OR ..."
// is read in constant stack space.
SelectStatement parseSelect(const QString& statement);

// Deepest nesting of parentheses a condition may have.
inline constexpr int kMaxConditionDepth = 100;

}  // namespace db::sql
