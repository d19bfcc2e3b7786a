#pragma once

#include <QString>
#include <QTemporaryDir>

// A machine of the test's own: the machine-wide settings and the user's own live in a
// temporary folder (XDG_CONFIG_DIRS and XDG_CONFIG_HOME point there for the life of the
// object), next to real database files.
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
    QString userSettingsFolder() const { return dir_.path() + QStringLiteral("/home-config"); }
    QString userSettingsFile() const {
        return userSettingsFolder() + QStringLiteral("/ORVESSA.ini");
    }

    void storeDbPath(const QString& path);
    void writeSettingsFile(const QByteArray& content);
    // Makes the settings folder impossible to create: a plain file stands in its place.
    void blockSettings();
    // The same for the user's own settings folder.
    void blockUserSettings();

private:
    QTemporaryDir dir_;
    QByteArray previousConfigHome_;
};
