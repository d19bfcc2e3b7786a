#pragma once

#include <QString>

namespace os {

// The program's machine-wide settings: one INI file, ORVESSA.ini, in the first directory
// of XDG_CONFIG_DIRS (default /etc/xdg), readable by every user and writable where the
// operator has the right. It holds plain string values at its top level:
//
//   [General]
//   DBPath=/srv/mail/clients.mdb    full path of the database file, as the operator gave it
//   EchoHost=192.0.2.1              numeric IPv4 host of the reachability check
//
// The file is data only: values are read as text and never interpreted by a shell.
class MachineSettings {
public:
    // Full path of the settings file, from the environment at the moment of the call.
    static QString fileName();

    // The value `name` as a string. A missing file or value, a value that is not a plain
    // string (a list, a typed value) and a file that cannot be read all give empty text.
    static QString readString(const QString& name);
    // Stores `value` as the string `name`, creating the folder and the file when needed.
    // Returns whether the file was written; callers may ignore a failure.
    static bool writeString(const QString& name, const QString& value);

    static QString dbPath() { return readString(QStringLiteral("DBPath")); }
    static bool setDbPath(const QString& path) {
        return writeString(QStringLiteral("DBPath"), path);
    }

    // The echo host as stored, empty when none is.
    static QString echoHost() { return readString(QStringLiteral("EchoHost")); }
};

// The echo host used when none is stored: a public resolver that answers echo requests.
inline constexpr const char* kDefaultEchoHost = "1.1.1.1";

}  // namespace os
