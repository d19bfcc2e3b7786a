#pragma once

#include "platform/jet/TableDefinition.h"
#include "platform/jet/Value.h"

#include <QString>
#include <QVariant>

namespace db {

// Conversions between the engine's values and what the query hands out and takes in.
//
// Read:  null -> invalid QVariant; Boolean -> bool; Byte/Integer/Long -> qint64;
//        Currency, Single, Double -> double; Date/Time -> QDateTime (local, no zone);
//        Text, Memo, GUID, Numeric -> QString; Binary, OLE -> QByteArray.
QVariant toVariant(const jet::Value& value, const jet::Column& column);

// Text of a value: null -> ""; Boolean -> "True"/"False"; Date/Time "YYYY-MM-DD HH:MM:SS";
// Currency with four decimals.
QString toText(const jet::Value& value, const jet::Column& column);

// Whole number of a value: null -> 0; Boolean -> -1/0 (as Access stores it); real numbers
// rounded; text must be a whole number. Throws DbError "'<text>' is not a valid integer
// value" otherwise.
qint64 toInteger(const jet::Value& value, const jet::Column& column);

// The engine value that `variant` gives for `column`; an invalid or null QVariant gives
// null. Throws DbError when the value does not fit the column's type or range. Text is
// not cut: its length is checked when the record is written.
jet::Value fromVariant(const QVariant& variant, const jet::Column& column);

// Characters a Text column holds at most; 0 for other types.
int maxTextLength(const jet::Column& column);

}  // namespace db
