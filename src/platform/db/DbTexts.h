#pragma once

#include <QCoreApplication>
#include <span>

// The data layer's words for a failure a person meets. They are made in English, as the
// tools print them and a log may keep them; a window shows them in the reader's language by
// matching them against keptPatterns(). The engine's own words inside them stay as they came.

namespace db {

// The translation context of the data layer's texts.
inline constexpr const char* kTextContext = "db";

inline constexpr const char* kCannotOpen = QT_TRANSLATE_NOOP("db", "Cannot open the database: %1");
inline constexpr const char* kCannotWrite =
    QT_TRANSLATE_NOOP("db", "Cannot write to the database: %1");
inline constexpr const char* kCannotRead = QT_TRANSLATE_NOOP("db", "Cannot read the table: %1");
inline constexpr const char* kNotSaved =
    QT_TRANSLATE_NOOP("db", "The record could not be saved: %1");
inline constexpr const char* kNotDeleted =
    QT_TRANSLATE_NOOP("db", "The record could not be deleted: %1");
inline constexpr const char* kTextTooLong = QT_TRANSLATE_NOOP(
    "db", "The text for field '%1' is too long: %2 characters, at most %3 are allowed");
inline constexpr const char* kNotAnInteger =
    QT_TRANSLATE_NOOP("db", "'%1' is not a valid integer value");
inline constexpr const char* kOutOfRange =
    QT_TRANSLATE_NOOP("db", "The value %1 is out of range for field '%2' (%3 to %4)");
inline constexpr const char* kClosedDataset =
    QT_TRANSLATE_NOOP("db", "Cannot perform this operation on a closed dataset");
inline constexpr const char* kEmptyDataset =
    QT_TRANSLATE_NOOP("db", "Cannot perform this operation on an empty dataset");
inline constexpr const char* kNoNumbers = QT_TRANSLATE_NOOP(
    "db",
    "Data type mismatch in criteria expression: column '%1' does not hold numbers (position %2)");
inline constexpr const char* kNoSuchTable =
    QT_TRANSLATE_NOOP("db", "The table '%1' does not exist (position %2)");
inline constexpr const char* kNoSuchRecord =
    QT_TRANSLATE_NOOP("db", "There is no record number %1 (the query holds %2)");

// The parser's own detail (which token it expected, which it found) stays as it came.
inline constexpr const char* kSyntaxError =
    QT_TRANSLATE_NOOP("db", "Syntax error at position %1: %2");

// Every pattern above, the more particular before the more general.
std::span<const char* const> keptPatterns();

}  // namespace db
