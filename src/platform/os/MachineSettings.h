#pragma once

#include <QString>

namespace os {

// The program's settings: one INI file, ORVESSA.ini, in two places, read in this order:
//   1. the user's own, in XDG_CONFIG_HOME (default ~/.config);
//   2. the machine's, in the first directory of XDG_CONFIG_DIRS (default /etc/xdg),
//      readable by every user and writable where the operator has the right.
// A value in the user's own file wins over the machine's. Both hold plain string values at
// their top level:
//
//   [General]
//   DBPath=/srv/mail/clients.mdb    full path of the database file, as the operator gave it
//   EchoHost=192.0.2.1              numeric IPv4 host of the reachability check
//
// The files are data only: values are read as text and never interpreted by a shell.
// A write that fails leaves both files, and what is read from them, as they were.
class MachineSettings {
public:
    // Where a written value was kept: nowhere; in the machine's file; in the user's own,
    // which held it already; in the user's own because the machine's cannot be written.
    enum class Kept { Nowhere, ForMachine, ForUser, ForUserInstead };

    // Full path of the machine's settings file, from the environment at the moment of the call.
    static QString fileName();
    // Full path of the user's own settings file, likewise.
    static QString userFileName();

    // The value `name` as a string: the user's own when that file holds it, otherwise the
    // machine's. A missing file or value, a value that is not a plain string (a list, a typed
    // value) and a file that cannot be read all give nothing from that file.
    static QString readString(const QString& name);

    // Stores `value` as the string `name` where it will be read back: in the user's own file
    // when that already holds `name` (it is read first), otherwise in the machine's, and in
    // the user's own when the machine's cannot be written. Folders and files are created when
    // needed; every other value of the file is kept.
    static Kept keepString(const QString& name, const QString& value);
    // keepString, for callers that only need to know whether the value was kept.
    static bool writeString(const QString& name, const QString& value) {
        return keepString(name, value) != Kept::Nowhere;
    }

    static QString dbPath() { return readString(QStringLiteral("DBPath")); }
    static Kept keepDbPath(const QString& path) {
        return keepString(QStringLiteral("DBPath"), path);
    }
    static bool setDbPath(const QString& path) { return keepDbPath(path) != Kept::Nowhere; }

    // The echo host as stored, empty when none is.
    static QString echoHost() { return readString(QStringLiteral("EchoHost")); }
};

// The echo host used when none is stored: a public resolver that answers echo requests.
inline constexpr const char* kDefaultEchoHost = "1.1.1.1";

}  // namespace os
