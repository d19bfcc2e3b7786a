#pragma once

#include <QString>

namespace db {
class Connection;
}

// Opens the main window's connection `con` to the database file whose path the machine
// settings hold, asking once for the file when that fails. True when `con` is open.
bool RunStartUp();

// The steps of RunStartUp on `frmMain->con`: the stored path is tried once; when there is
// none or it fails, the database location dialog is shown once and its path tried once;
// a failure ends with the one error message, whose last line is the connection text tried
// last.
bool ConnectDatabase();
// The same on a connection of the caller's.
bool ConnectDatabase(db::Connection& con);

// The error message after a failed start-up, up to the connection text tried last.
extern const char* const kConnectFailureMessage;
