#include "platform/os/MachineSettings.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using Kept = os::MachineSettings::Kept;

QByteArray contentOf(const QString& path) {
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray("(none)");
}

void writeTo(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content);
}

// Makes `folder` impossible to create, even for root: a plain file stands in its place.
void block(const QString& folder) {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

// Points the machine's settings and the user's own at folders of the test's own.
class MachineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qputenv("XDG_CONFIG_DIRS", (folder.path() + QStringLiteral("/xdg:/etc/xdg")).toUtf8());
        qputenv("XDG_CONFIG_HOME", userFolder().toUtf8());
    }
    void TearDown() override {
        qunsetenv("XDG_CONFIG_DIRS");
        qunsetenv("XDG_CONFIG_HOME");
    }

    QString machineFolder() const { return folder.path() + QStringLiteral("/xdg"); }
    QString file() const { return machineFolder() + QStringLiteral("/ORVESSA.ini"); }
    QString userFolder() const { return folder.path() + QStringLiteral("/home/.config"); }
    QString userFile() const { return userFolder() + QStringLiteral("/ORVESSA.ini"); }

    void writeFile(const QByteArray& content) { writeTo(file(), content); }

    QTemporaryDir folder;
};

TEST_F(MachineSettingsTest, LivesInTheFirstConfigurationFolderAndTheUsersOwn) {
    EXPECT_EQ(os::MachineSettings::fileName(), file());
    qputenv("XDG_CONFIG_DIRS", "");
    EXPECT_EQ(os::MachineSettings::fileName(), QStringLiteral("/etc/xdg/ORVESSA.ini"));

    EXPECT_EQ(os::MachineSettings::userFileName(), userFile());
    for (const char* notAbsolute : {"", "relative/config"}) {
        qputenv("XDG_CONFIG_HOME", notAbsolute);
        EXPECT_EQ(os::MachineSettings::userFileName(),
                  QDir::homePath() + QStringLiteral("/.config/ORVESSA.ini"))
            << notAbsolute;
    }
}

struct OrderCase {
    const char* user;     // the user's own file, nullptr: none
    const char* machine;  // the machine's
    const char* dbPath;
    const char* echoHost;
    const char* why;
};

TEST_F(MachineSettingsTest, TheUsersOwnValueIsReadBeforeTheMachines) {
    const char* machine = "[General]\nDBPath=/srv/all.mdb\nEchoHost=192.0.2.1\n";
    const OrderCase cases[] = {
        {nullptr, machine, "/srv/all.mdb", "192.0.2.1", "no file of the user's own"},
        {"[General]\nDBPath=/home/u/own.mdb\n", machine, "/home/u/own.mdb", "192.0.2.1",
         "the user's value wins; what the user's file lacks comes from the machine's"},
        {"[General]\nDBPath=/home/u/own.mdb\n", "", "/home/u/own.mdb", "", "no machine's value"},
        {"[General]\nDBPath=a, b\n", machine, "/srv/all.mdb", "192.0.2.1",
         "a user's value that is no string counts as none"},
        {"rubbish \x01\x02", machine, "/srv/all.mdb", "192.0.2.1", "a damaged file of the user's"},
    };
    for (const OrderCase& c : cases) {
        QFile::remove(userFile());
        if (c.user != nullptr) {
            writeTo(userFile(), c.user);
        }
        writeFile(c.machine);
        EXPECT_EQ(os::MachineSettings::dbPath(), QString::fromUtf8(c.dbPath)) << c.why;
        EXPECT_EQ(os::MachineSettings::echoHost(), QString::fromUtf8(c.echoHost)) << c.why;
    }
}

TEST_F(MachineSettingsTest, AChoiceIsKeptWhereItIsReadBack) {
    const QByteArray machine = "[General]\nEchoHost=192.0.2.1\n";

    // The machine's file can be written: kept there, nothing of the user's is made.
    writeFile(machine);
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/srv/a.mdb")), Kept::ForMachine);
    EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/srv/a.mdb"));
    EXPECT_FALSE(QFile::exists(userFile()));
    EXPECT_EQ(os::MachineSettings::echoHost(), QStringLiteral("192.0.2.1")) << "other values kept";

    // Once the user has a value of their own, a new choice goes there: it is read first.
    writeTo(userFile(), "[General]\nDBPath=/home/u/old.mdb\nOther=kept\n");
    const QByteArray machineBefore = contentOf(file());
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/home/u/new.mdb")), Kept::ForUser);
    EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/home/u/new.mdb"));
    EXPECT_EQ(contentOf(file()), machineBefore);
    EXPECT_TRUE(contentOf(userFile()).contains("Other=kept"));
}

TEST_F(MachineSettingsTest, AMachineThatCannotBeWrittenKeepsTheChoiceForTheUserInstead) {
    block(machineFolder());
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/home/u/a.mdb")),
              Kept::ForUserInstead);
    EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/home/u/a.mdb"));
    EXPECT_TRUE(QFile::exists(userFile())) << "the user's folder is made when needed";

    // Kept nowhere: what is read stays as it was.
    QFile::remove(userFile());
    QDir(userFolder()).removeRecursively();
    block(userFolder());
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/home/u/b.mdb")), Kept::Nowhere);
    EXPECT_FALSE(os::MachineSettings::setDbPath(QStringLiteral("/home/u/b.mdb")));
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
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

TEST_F(MachineSettingsTest, UnreadableOrUnwritableFilesAreReportedNotThrown) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root (CI runs this label as a user)";
    }
    writeFile("[General]\nDBPath=/data/a.mdb\n");
    QFile::setPermissions(file(), QFileDevice::WriteOwner);
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/data/b.mdb")), Kept::ForUserInstead)
        << "a machine's file that cannot be read is never rewritten";
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(contentOf(file()), QByteArray("[General]\nDBPath=/data/a.mdb\n"));
}

TEST_F(MachineSettingsTest, AFailedWriteNeverChangesWhatIsRead) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root (CI runs this label as a user)";
    }
    const QByteArray machine = "[General]\nDBPath=/data/a.mdb\nEchoHost=192.0.2.1\n";
    writeFile(machine);
    QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QFile::setPermissions(machineFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    block(userFolder().section(QLatin1Char('/'), 0, -2));  // no home folder to write in
    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/data/b.mdb")), Kept::Nowhere);
        EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/data/a.mdb"));
        EXPECT_EQ(os::MachineSettings::echoHost(), QStringLiteral("192.0.2.1"));
    }
    QFile::setPermissions(machineFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contentOf(file()), machine);
}

TEST_F(MachineSettingsTest, AFileTheAdministratorMadeWritableIsWrittenInItsClosedFolder) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind root (CI runs this label as a user)";
    }
    writeFile("[General]\nEchoHost=192.0.2.1\n");
    QFile::setPermissions(machineFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(os::MachineSettings::keepDbPath(QStringLiteral("/srv/a.mdb")), Kept::ForMachine);
    EXPECT_EQ(os::MachineSettings::dbPath(), QStringLiteral("/srv/a.mdb"));
    EXPECT_EQ(os::MachineSettings::echoHost(), QStringLiteral("192.0.2.1"));
    QFile::setPermissions(machineFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MachineSettingsTest, WriteIntoFoldersThatCannotExistFails) {
    block(machineFolder());
    block(folder.path() + QStringLiteral("/home"));
    EXPECT_FALSE(os::MachineSettings::setDbPath(QStringLiteral("/data/b.mdb")));
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
}

}  // namespace
