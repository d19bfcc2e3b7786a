/*
 * Checks how db::Connection opens and closes, on copies of a fixture database and on files or
 * texts it has to refuse. The refusals are mostly a table: a row prepares something in a fresh
 * folder and returns the connection text, and the test expects open() to throw a DbError that
 * contains the row's detail. After a failed open the connection must still count as closed.
 */
#include "TestDatabase.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>
#include <string>

namespace {

// ASSERT_TRUE returns from this function only, so a caller carries on after a failure here. The
// file is closed by its destructor, which puts the bytes on disk before the caller uses the path.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(Connection, OpensAnAccessFileAndCloses) {
    TestDatabase copy(QStringLiteral("V2000_no-password.mdb"));
    // The connection belongs to the test database and is already open at this point.
    db::Connection& connection = copy.connection();
    EXPECT_TRUE(connection.connected());
    // While the connection is open, neither a new text nor a second open() is accepted; close()
    // has to come first.
    EXPECT_THROW(connection.setConnectionString(QString()), db::DbError);
    EXPECT_THROW(connection.open(), db::DbError);
    connection.close();
    EXPECT_FALSE(connection.connected());
    EXPECT_THROW(connection.database(), db::DbError);
    connection.close();  // closing a closed connection does nothing
    connection.open();   // the same text opens again
    EXPECT_TRUE(connection.connected());
}

struct OpenFailure {
    const char* name;
    // Builds the file (or not) in `folder` and returns the connection text.
    QString (*prepare)(const QString& folder);
    const char* detail;  // part of the message, besides the file's path
};

QString jetText(const QString& path) { return TestDatabase::connectionText(path); }

// The lambdas capture nothing, which lets them convert to the plain function pointer in prepare;
// the folder therefore comes in as an argument.
const OpenFailure kOpenFailures[] = {
    {"missing file", [](const QString& folder) { return jetText(folder + "/gone.mdb"); },
     "No such file"},
    {"empty file",
     [](const QString& folder) {
         writeFile(folder + "/empty.mdb", {});
         return jetText(folder + "/empty.mdb");
     },
     "empty.mdb"},
    {"text file",
     [](const QString& folder) {
         writeFile(folder + "/notes.mdb", QByteArray(8192, 'x'));
         return jetText(folder + "/notes.mdb");
     },
     "notes.mdb"},
    {"folder",
     [](const QString& folder) {
         QDir(folder).mkdir("dir.mdb");
         return jetText(folder + "/dir.mdb");
     },
     "dir.mdb"},
    {"path with ';'",
     [](const QString& folder) {
         // A good database is copied, so the name alone causes the failure: the text is cut at ';'
         // and leaves "b.mdb" as a piece of its own.
         QFile::copy(TestDatabase::fixturePath("V2000_no-password.mdb"), folder + "/a;b.mdb");
         return jetText(folder + "/a;b.mdb");
     },
     "'b.mdb' is not of the form key=value"},
    {"another provider",
     [](const QString& folder) {
         // The file exists and is sound, which leaves the provider as the only reason to refuse.
         QFile::copy(TestDatabase::fixturePath("V2000_no-password.mdb"), folder + "/ok.mdb");
         return QStringLiteral("Provider=SQLOLEDB;Data Source=") + folder + "/ok.mdb";
     },
     "provider 'SQLOLEDB' is not supported"},
};

TEST(Connection, OpenFailuresSayWhichFileAndWhy) {
    for (const OpenFailure& failure : kOpenFailures) {
        SCOPED_TRACE(failure.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        db::Connection connection;
        // Stands outside the try block because even an unusable text must be accepted here; open()
        // is what reports it.
        connection.setConnectionString(failure.prepare(folder.path()));
        try {
            connection.open();
            // Unlike FAIL(), this does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "opened";
        } catch (const db::DbError& e) {
            EXPECT_NE(std::string(e.what()).find(failure.detail), std::string::npos) << e.what();
        }
        EXPECT_FALSE(connection.connected());
    }
}

TEST(Connection, UnreadableFileFailsToOpen) {
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind the superuser";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath("locked.mdb");
    ASSERT_TRUE(QFile::copy(TestDatabase::fixturePath("V2000_no-password.mdb"), path));
    // Leaves the owner write permission only, so the file is found but cannot be read.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
    db::Connection connection;
    connection.setConnectionString(jetText(path));
    try {
        connection.open();
        FAIL() << "opened an unreadable file";
    } catch (const db::DbError& e) {
        // The message must name the file as well as the system's reason.
        EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Permission denied"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(connection.connected());
}

}  // namespace
