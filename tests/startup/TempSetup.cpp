#include "TempSetup.h"

#include "ScratchDatabase.h"

#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

TempSetup::TempSetup() : previousConfigHome_(qgetenv("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_DIRS", settingsFolder().toUtf8());
    qputenv("XDG_CONFIG_HOME", userSettingsFolder().toUtf8());
}

TempSetup::~TempSetup() {
    qunsetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_HOME", previousConfigHome_);
}

QString TempSetup::createDatabase(const QString& name) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    testsupport::ScratchDatabase::at(path);
    return path;
}

QString TempSetup::missingPath(const QString& name) const { return dir_.filePath(name); }

void TempSetup::storeDbPath(const QString& path) {
    ASSERT_TRUE(os::MachineSettings::setDbPath(path));
}

void TempSetup::writeSettingsFile(const QByteArray& content) {
    QDir().mkpath(settingsFolder());
    QFile out(settingsFile());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

void TempSetup::blockSettings() {
    QFile blocker(settingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

void TempSetup::blockUserSettings() {
    QFile blocker(userSettingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}
