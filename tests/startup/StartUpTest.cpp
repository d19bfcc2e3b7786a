#include "DialogDriver.h"
#include "TempSetup.h"

#include "forms/uDatabaseLoginFRM.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionText.h"
#include "platform/os/MachineSettings.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBoxes.h"
#include "startup/uStartUp.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

namespace {

using ui::MessageBoxes;

QString failureEndingWith(const QString& attempted) {
    return QString::fromUtf8(kConnectFailureMessage) + attempted;
}

// The database start-up against real files and a settings folder of the test's own; the
// location dialog is answered by a DialogDriver.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        MessageBoxes::clearShown();
        ui::FileDialogs::reset();
    }
    QList<ui::ShownBox> boxes() const { return MessageBoxes::shown(); }

    TempSetup machine;
    db::Connection con;
};

TEST_F(StartUpTest, StoredPathOpensWithoutDialog) {
    const QString path = machine.createDatabase(QStringLiteral("clients.mdb"));
    machine.storeDbPath(path);
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_TRUE(ConnectDatabase(con));
    EXPECT_TRUE(con.connected());
    EXPECT_EQ(con.connectionString(), db::connectionTextFor(path));
    EXPECT_EQ(driver.shown(), 0);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(StartUpTest, StoredPathGoneThenExitTriesItOnceMore) {
    const QString gone = machine.missingPath(QStringLiteral("gone.mdb"));
    machine.storeDbPath(gone);
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_FALSE(con.connected());
    EXPECT_EQ(driver.shown(), 1);
    EXPECT_EQ(driver.pathShown(), gone) << "the dialog shows the stored path";
    EXPECT_EQ(driver.titleShown(), QStringLiteral("Kestova © Database Login"));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].kind, ui::BoxKind::Error);
    EXPECT_EQ(boxes()[0].text, failureEndingWith(db::connectionTextFor(gone)));
}

TEST_F(StartUpTest, NoPathAndExitWithEmptyEditBuildsNoConnectionText) {
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_EQ(driver.shown(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QString::fromUtf8(kConnectFailureMessage));
    EXPECT_TRUE(boxes()[0].text.endsWith(QStringLiteral("The database path attempted was: \r")));
    EXPECT_FALSE(QFile::exists(machine.settingsFile())) << "Exit stores nothing";
}

TEST_F(StartUpTest, ClearedEditAfterFailedStoredPathReportsTheFirstAttempt) {
    const QString gone = machine.missingPath(QStringLiteral("gone.mdb"));
    machine.storeDbPath(gone);
    DialogDriver driver(DialogDriver::typeAndPress(QString(), false));
    EXPECT_FALSE(ConnectDatabase(con));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, failureEndingWith(db::connectionTextFor(gone)));
    EXPECT_EQ(con.connectionString(), QString()) << "cleared after the failed first attempt";
}

TEST_F(StartUpTest, ChosenFileAndActivateStoresThePathAndOpens) {
    const QString path = machine.createDatabase(QStringLiteral("chosen one.mdb"));
    ui::FileDialogs::queueAnswer({path});
    DialogDriver driver([](TDBLoginFRM& dialog) {
        dialog.cxButton1->click();
        dialog.Button1->click();
    });
    EXPECT_TRUE(ConnectDatabase(con));
    EXPECT_TRUE(con.connected());
    EXPECT_EQ(con.connectionString(), db::connectionTextFor(path));
    EXPECT_EQ(os::MachineSettings::dbPath(), path);
    ASSERT_EQ(ui::FileDialogs::asked(), 1);
    EXPECT_EQ(ui::FileDialogs::requests()[0].filter, QStringLiteral("*.mdb"));
    EXPECT_TRUE(boxes().isEmpty());

    // The next start opens the same file without asking.
    db::Connection next;
    DialogDriver noDialog(DialogDriver::pressExit);
    EXPECT_TRUE(ConnectDatabase(next));
    EXPECT_EQ(noDialog.shown(), 0);
}

TEST_F(StartUpTest, CancelledFileChoiceLeavesTheEdit) {
    machine.storeDbPath(machine.missingPath(QStringLiteral("old.mdb")));
    ui::FileDialogs::queueAnswer({});
    QString afterCancel;
    DialogDriver driver([&](TDBLoginFRM& dialog) {
        dialog.cxButton1->click();
        afterCancel = dialog.edDBPath->text();
        dialog.Button2->click();
    });
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_EQ(afterCancel, machine.missingPath(QStringLiteral("old.mdb")));
}

TEST_F(StartUpTest, TypedPathAndExitIsTriedButNotStored) {
    const QString path = machine.createDatabase(QStringLiteral("typed.mdb"));
    DialogDriver driver(DialogDriver::typeAndPress(path, false));
    EXPECT_TRUE(ConnectDatabase(con));
    EXPECT_TRUE(con.connected());
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(StartUpTest, ActivateWithEmptyEditWarnsAndStaysOpen) {
    int presses = 0;
    bool stayedOpen = false;
    QColor editColour;
    DialogDriver driver([&](TDBLoginFRM& dialog) {
        if (presses++ == 0) {
            dialog.Button1->click();
            stayedOpen = dialog.isVisible();
            editColour = dialog.edDBPath->palette().color(QPalette::Base);
        } else {
            dialog.Button2->click();
        }
    });
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(editColour, QColor(255, 230, 230));
    EXPECT_EQ(driver.shown(), 1) << "the dialog is shown once";
    ASSERT_EQ(boxes().size(), 2);
    EXPECT_EQ(boxes()[0].kind, ui::BoxKind::Information);
    EXPECT_EQ(boxes()[0].text,
              QStringLiteral("Please enter the following information before continuing: "
                             "\r\rPlease select the database to run\r"));
    EXPECT_EQ(boxes()[1].kind, ui::BoxKind::Error);
    EXPECT_FALSE(QFile::exists(machine.settingsFile()));
}

TEST_F(StartUpTest, UnwritableMachineSettingsKeepTheChoiceForTheUserAndSaySoOnce) {
    machine.blockSettings();
    const QString path = machine.createDatabase(QStringLiteral("db/clients.mdb"));
    DialogDriver driver(DialogDriver::typeAndPress(path, true));
    EXPECT_TRUE(ConnectDatabase(con));
    EXPECT_TRUE(con.connected());
    ASSERT_EQ(boxes().size(), 1) << "where the choice was kept is said once";
    EXPECT_EQ(boxes()[0].kind, ui::BoxKind::Information);
    EXPECT_TRUE(boxes()[0].text.contains(machine.userSettingsFile()))
        << boxes()[0].text.toStdString();
    EXPECT_TRUE(boxes()[0].text.contains(machine.settingsFile())) << boxes()[0].text.toStdString();
    EXPECT_EQ(os::MachineSettings::dbPath(), path);
    EXPECT_TRUE(QFile::exists(machine.userSettingsFile()));

    // The next start opens the same file without asking, and says nothing.
    MessageBoxes::clearShown();
    db::Connection next;
    DialogDriver noDialog(DialogDriver::pressExit);
    EXPECT_TRUE(ConnectDatabase(next));
    EXPECT_EQ(noDialog.shown(), 0);
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(StartUpTest, ChoiceKeptNowhereIsStillTriedAndSaysSo) {
    machine.blockSettings();
    machine.blockUserSettings();
    const QString path = machine.createDatabase(QStringLiteral("db/clients.mdb"));
    DialogDriver driver(DialogDriver::typeAndPress(path, true));
    EXPECT_TRUE(ConnectDatabase(con));
    EXPECT_TRUE(con.connected());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].kind, ui::BoxKind::Information);
    EXPECT_TRUE(boxes()[0].text.contains(QStringLiteral("asks again")));
    EXPECT_EQ(os::MachineSettings::dbPath(), QString());
}

TEST_F(StartUpTest, FailedDialogPathIsNotAskedForAgain) {
    DialogDriver driver(
        DialogDriver::typeAndPress(machine.missingPath(QStringLiteral("no.mdb")), true));
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_EQ(driver.shown(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(
        boxes()[0].text,
        failureEndingWith(db::connectionTextFor(machine.missingPath(QStringLiteral("no.mdb")))));
    EXPECT_EQ(os::MachineSettings::dbPath(), machine.missingPath(QStringLiteral("no.mdb")))
        << "Activate stored it before it was tried";
}

TEST_F(StartUpTest, StoredValueThatIsNoStringCountsAsNoPath) {
    machine.writeSettingsFile("[General]\nDBPath=/a/b.mdb, /c/d.mdb\n");
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_FALSE(ConnectDatabase(con));
    EXPECT_EQ(driver.pathShown(), QString());
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, QString::fromUtf8(kConnectFailureMessage));
}

TEST_F(StartUpTest, FileThatIsNoDatabaseFails) {
    const QString path = machine.folder() + QStringLiteral("/notes.mdb");
    QFile notes(path);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write(QByteArray(8192, 'x'));
    notes.close();
    machine.storeDbPath(path);
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_FALSE(ConnectDatabase(con));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, failureEndingWith(db::connectionTextFor(path)));
}

TEST_F(StartUpTest, PathWithSemicolonGoesInUnquoted) {
    // The connection text takes the path as it stands; the engine reads ";" as the end of
    // the Data Source and refuses what follows, so such a file cannot be opened.
    const QString path = machine.createDatabase(QStringLiteral("a;b.mdb"));
    machine.storeDbPath(path);
    DialogDriver driver(DialogDriver::pressExit);
    EXPECT_FALSE(ConnectDatabase(con));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].text.endsWith(QStringLiteral("Data Source=") + path +
                                         QStringLiteral(";Persist Security Info=False")));
}

}  // namespace
