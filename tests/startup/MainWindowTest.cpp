#include "TempSetup.h"
#include "WindowChecks.h"

#include "forms/Main.h"
#include "platform/db/ConnectionText.h"
#include "platform/net/IcmpEcho.h"
#include "startup/uStartUp.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

TEST(MainWindow, CaptionMenusAndComponents) {
    TempSetup machine;
    TfrmMain window;
    EXPECT_EQ(frmMain, &window);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tessaly v 1.0"));
    const struct {
        QMenu* menu;
        const char* title;
        QList<QAction*> items;
        QStringList texts;
    } menus[] = {
        {window.File1,
         "&File",
         {window.Setup1, window.History1, window.Exit1},
         {"&Setup", "&History", "E&xit"}},
        {window.Clients1,
         "&Clients",
         {window.ListClients1, window.ImportClients1, window.ExportClients1},
         {"&Manage Clients", "&Import...", "E&xport..."}},
        {window.Email1, "&Email", {window.EmailClients1}, {"E&mail Clients"}},
    };
    QList<QAction*> bar = window.menuBar()->actions();
    // ASSERT ends the test here on a wrong count, since the loop below indexes bar[0] to bar[2].
    ASSERT_EQ(bar.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bar[i]->menu(), menus[i].menu);
        EXPECT_EQ(menus[i].menu->title(), QString::fromLatin1(menus[i].title));
        EXPECT_EQ(menus[i].menu->actions(), menus[i].items);
        for (int j = 0; j < menus[i].items.size(); ++j) {
            EXPECT_EQ(menus[i].items[j]->text(), menus[i].texts[j]);
            EXPECT_TRUE(menus[i].items[j]->shortcut().isEmpty());
        }
    }
    ASSERT_EQ(window.Img.size(), 72);
    for (int index : {0, 2, 5, 6, 7, 9}) {
        EXPECT_FALSE(window.Img[index].isNull()) << "picture " << index;
        EXPECT_FALSE(window.Img[index].pixmap(16, 16).isNull()) << "picture " << index;
    }
    EXPECT_FALSE(window.con.connected());
    EXPECT_FALSE(window.qrSetup.isOpen());
    EXPECT_EQ(window.qrSetup.sql(), QStringList{QStringLiteral("select * from tblSetup")});
    EXPECT_EQ(window.qrSetup.connection(), &window.con);
    EXPECT_EQ(window.iClient->host(), "1.1.1.1") << "no echo host stored";
}

TEST(MainWindow, CarriesTheProgramIconInEveryInstalledSize) {
    TempSetup machine;
    TfrmMain window;
    const QIcon icon = window.windowIcon();
    for (int size : {48, 64, 128, 256}) {
        // pixmap() can scale a larger picture down to the size asked for, so a missing 48 pixel
        // picture might go unnoticed without this check.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
        const QImage drawn = icon.pixmap(size, size).toImage();
        EXPECT_EQ(drawn.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << size << ": a rounded tile, transparent corners";
        EXPECT_EQ(qAlpha(drawn.pixel(size / 2, size / 2)), 255) << size;
    }
}

TEST(MainWindow, RestoredClientAreaAndMaximisedShow) {
    TempSetup machine;
    TfrmMain window;
    window.show();
    EXPECT_EQ(window.centralWidget()->size(), QSize(716, 528));
    window.showMaximized();
    EXPECT_TRUE(window.isMaximized());
}

// The workspace stays empty, so nothing in it may hold the focus: the keyboard goes to the
// menu bar (Alt and the access letters), which screen readers find by its name.
TEST(MainWindow, DarkPaletteNamesAndNoFocusOnTheEmptyWorkspace) {
    TempSetup machine;
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TfrmMain window;
        window.show();
        EXPECT_EQ(testsupport::poorContrast(window).join(u'\n').toStdString(), "");
        EXPECT_EQ(window.centralWidget()->focusPolicy(), Qt::NoFocus);
        for (QWidget* part : {window.centralWidget(), static_cast<QWidget*>(window.menuBar())})
            EXPECT_FALSE(part->accessibleName().isEmpty()) << part->objectName().toStdString();
        EXPECT_EQ(window.menuBar()->objectName(), "MainMenu1");
    }
    QApplication::setPalette(before);
}

TEST(MainWindow, EchoHostComesFromTheMachineSettings) {
    TempSetup machine;
    // Must come before the window is built: the host is checked right after construction, with
    // nothing in between to reload it.
    machine.writeSettingsFile("[General]\nEchoHost=127.0.0.1\n");
    TfrmMain window;
    EXPECT_EQ(window.iClient->host(), "127.0.0.1");
}

TEST(MainWindow, ClosingDisconnectsButExitDoesNot) {
    TempSetup machine;
    const QString path = machine.createDatabase(QStringLiteral("clients.mdb"));
    {
        TfrmMain window;
        window.con.setConnectionString(db::connectionTextFor(path));
        window.con.open();
        // This window was never shown, so the disconnect has to hang on the close itself and not
        // on visibility.
        window.close();
        EXPECT_FALSE(window.con.connected()) << "FormClose disconnects";
    }
    TfrmMain window;
    window.con.setConnectionString(db::connectionTextFor(path));
    window.con.open();
    window.show();
    // Fires only once exec() runs. Triggered before that, the action would ask a loop to end that
    // has not begun, and exec() would then go on waiting.
    QTimer::singleShot(0, window.Exit1, &QAction::trigger);
    EXPECT_EQ(QApplication::exec(), 0) << "E&xit ends the message loop";
    EXPECT_TRUE(window.con.connected()) << "FormClose does not run on E&xit";
    EXPECT_TRUE(window.isVisible());
}

// Last in this program: the size it leaves is the one every later window here opens at.
TEST(MainWindow, RestoredSizeIsKeptForTheNextStartButNotTheMaximisedOne) {
    TempSetup machine;
    {
        TfrmMain window;
        window.show();
        window.resize(900, 640);
        window.close();
    }
    {
        TfrmMain window;
        EXPECT_EQ(window.size(), QSize(900, 640));
        window.showMaximized();
        QApplication::processEvents();
        window.close();
    }
    TfrmMain window;
    EXPECT_EQ(window.size(), QSize(900, 640)) << "the size it is restored to, not the screen's";
}

}  // namespace

namespace {

// Run only inside runThisProgram(): the menus in the language the parent named, every item
// with its tip, and the caption, the application's name, as it is in every language.
TEST(MainWindowDesktop, DISABLED_MenusInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    TfrmMain window;
    window.show();
    EXPECT_EQ(window.windowTitle(), "Tessaly v 1.0");
    EXPECT_EQ(window.File1->title(), qEnvironmentVariable("TESSALY_TEST_FILE_MENU"));
    for (QAction* item : {window.Setup1, window.History1, window.Exit1, window.ListClients1,
                          window.ImportClients1, window.ExportClients1, window.EmailClients1}) {
        EXPECT_FALSE(QKeySequence::mnemonic(item->text()).isEmpty()) << item->text().toStdString();
        EXPECT_NE(item->toolTip(), QString(item->text()).remove(u'&'))
            << item->text().toStdString();
    }
    EXPECT_EQ(testsupport::cutOffTexts(window).join(u'\n').toStdString(), "");
}

TEST(MainWindowDesktop, MenusFollowTheDesktopsLanguageAndScale) {
    testsupport::expectShownWholeEverywhere("MainWindowDesktop.DISABLED_MenusInThisEnvironment",
                                            {"TESSALY_TEST_FILE_MENU=&File"},
                                            {"TESSALY_TEST_FILE_MENU=&Datei"});
}

}  // namespace
