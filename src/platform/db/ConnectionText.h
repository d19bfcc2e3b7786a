#pragma once

#include <QString>

namespace db {

// The parts of a connection text that the data layer uses.
struct ConnectionSettings {
    QString provider;
    QString dataSource;  // the database file's path, exactly as written
};

// The one provider the data layer stands in for.
inline constexpr const char* kJetProvider = "Microsoft.Jet.OLEDB.4.0";

// The connection text for the database file at `path`:
// "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist Security Info=False".
// The path goes in unchanged (no quotes, no trimming); one that holds ';' gives a text that
// parseConnectionText refuses, so a path can never add a key.
QString connectionTextFor(const QString& path);

// Reads "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;Persist Security Info=False".
//
// The text is a list of key=value pairs separated by ';'. Keys are matched without regard
// to case or to blanks around them, in any order; empty pairs (";;", a trailing ';') are
// skipped. Values are taken as they stand, without trimming or unquoting: the path cannot
// contain ';', and a path that does falls apart into pieces that are refused here.
// Accepted keys: Provider (must name the Jet 4.0 provider, any letter case), Data Source
// (required, not empty) and Persist Security Info (True or False). A missing '=', a key
// given twice or any other key throws DbError.
ConnectionSettings parseConnectionText(const QString& text);

}  // namespace db
