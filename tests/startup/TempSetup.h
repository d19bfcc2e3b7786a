#pragma once

#include <QString>
#include <QTemporaryDir>

// A machine of the test's own: the machine-wide settings live in a temporary folder
// (XDG_CONFIG_DIRS points there for the life of the object), next to real database files.
class TempSetup {
public:
    TempSetup();
    ~TempSetup();

    // A new empty database file with the program's tables, at `name` in the folder.
    QString createDatabase(const QString& name);
    // A path in the folder where no file is.
    QString missingPath(const QString& name) const;
    QString folder() const { return dir_.path(); }
    QString settingsFolder() const { return dir_.path() + QStringLiteral("/xdg"); }
    QString settingsFile() const { return settingsFolder() + QStringLiteral("/ORVESSA.ini"); }

    void storeDbPath(const QString& path);
    void writeSettingsFile(const QByteArray& content);
    // Makes the settings folder impossible to create: a plain file stands in its place.
    void blockSettings();

private:
    QTemporaryDir dir_;
};
