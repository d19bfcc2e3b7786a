#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Points the machine-wide settings at a folder of the test's own.
class MachineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_CONFIG_DIRS", (folder.path() + QStringLiteral("/xdg:/etc/xdg")).toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_CONFIG_DIRS"); }

    QString file() const { return folder.path() + QStringLiteral("/xdg/ORVESSA.ini"); }

    void writeFile(const QByteArray& content) {
        QDir().mkpath(folder.path() + QStringLiteral("/xdg"));
        QFile out(file());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }

    QTemporaryDir folder;
};

TEST_F(MachineSettingsTest, LivesInTheFirstConfigurationFolder) {
    EXPECT_EQ(os::MachineSettings::fileName(), file());
    qputenv("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(os::MachineSettings::fileName(), QStringLiteral("/etc/xdg/ORVESSA.ini"));
}

TEST_F(MachineSettingsTest, WrittenPathReadsBackExactly) {
    const QString paths[] = {
        QStringLiteral("/srv/mail/clients.mdb"),
        QStringLiteral("/srv/a;b, c\\d \"q\" =x.mdb"),
        QStringLiteral("/home/zoë/Kunden ñ.mdb"),
        QStringLiteral(" leading and trailing blanks "),
    };
    for (const QString& path : paths) {
        ASSERT_TRUE(os::MachineSettings::setDbPath(path)) << path.toStdString();
        EXPECT_EQ(os::MachineSettings::dbPath(), path);
    }
    EXPECT_TRUE(QFile::exists(file()));
}

struct StoredCase {
    const char* content;
    const char* expected;
    const char* why;
};

TEST_F(MachineSettingsTest, ReadsOnlyPlainStrings) {
    const StoredCase cases[] = {
        {"[General]\nDBPath=/data/a.mdb\n", "/data/a.mdb", "plain value"},
        {"[General]\nEchoHost=1.2.3.4\n", "", "no DBPath value"},
        {"[General]\nDBPath=42\n", "42", "digits are still text in this store"},
        {"[General]\nDBPath=a, b\n", "", "a list is not a string"},
        {"[General]\nDBPath=@Variant(\\0\\0\\0\\x2\\0\\0\\0*)\n", "", "a typed number"},
        {"[General]\nDBPath=@ByteArray(abc)\n", "", "bytes are not a string"},
        {"not an ini file at all \x01\x02", "", "rubbish"},
        {"[General]\nDBPath=\"/a b/c,d;e\\\"f\\\\g.mdb\"\n", "/a b/c,d;e\"f\\g.mdb",
         "quoted with escapes, as the run script writes it"},
        {"[General]\nDBPath=\"/home/zo\xc3\xab/x.mdb\"\n", "/home/zo\xc3\xab/x.mdb", "UTF-8 text"},
    };
    for (const StoredCase& c : cases) {
        writeFile(c.content);
        EXPECT_EQ(os::MachineSettings::dbPath(), QString::fromUtf8(c.expected)) << c.why;
    }
}

TEST_F(MachineSettingsTest, MissingFileGivesEmptyValues) {
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
    EXPECT_EQ(os::MachineSettings::echoHost(), QString());
    EXPECT_FALSE(QFile::exists(file())) << "reading must not create the file";
}

TEST_F(MachineSettingsTest, UnreadableOrUnwritableStoreIsReportedNotThrown) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root";
    }
    writeFile("[General]\nDBPath=/data/a.mdb\n");
    QFile::setPermissions(file(), QFileDevice::WriteOwner);
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
    QFile::setPermissions(file(), QFileDevice::ReadOwner);
    QFile::setPermissions(folder.path() + QStringLiteral("/xdg"),
                          QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(os::MachineSettings::setDbPath(QStringLiteral("/data/b.mdb")));
    EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/data/a.mdb"));
    QFile::setPermissions(folder.path() + QStringLiteral("/xdg"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MachineSettingsTest, WriteIntoFolderThatCannotExistFails) {
    // A plain file where the folder should be: neither the folder nor the file can be made.
    QFile blocker(folder.path() + QStringLiteral("/xdg"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(os::MachineSettings::setDbPath(QStringLiteral("/data/b.mdb")));
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
}

}  // namespace
