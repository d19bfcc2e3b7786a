// The client window as it meets the desktop: it grows with the window and keeps its size,
// shows every text whole at 100 % and 200 %, with a large font and in German, stays
// readable in a dark palette, and the keyboard reaches what it should.
#include "ClientWindowFixture.h"
#include "WindowChecks.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using testsupport::cutOffTexts;

using DesktopTest = ClientWindowTest;

const QList<Client> kClients = {
    {"Aurelia Montgomery-Featherstonehaugh", "aurelia.montgomery@example.org"},
    {"Bo Li", "bo@example.org"},
};

TEST_F(DesktopTest, ResizingGrowsTheGridAndTheLastColumnFills) {
    openWindow(kClients);
    DbGrid* grid = window->DBGrid1;
    const QSize gridBefore = grid->size();
    window->resize(window->width() + 300, window->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(grid->width(), gridBefore.width() + 300);
    EXPECT_EQ(grid->height(), gridBefore.height() + 200);
    EXPECT_EQ(grid->columnWidth(0), 200);
    EXPECT_EQ(grid->columnViewportPosition(1) + grid->columnWidth(1), grid->viewport()->width());
    EXPECT_EQ(window->StatusBar1->width(), window->width());
}

TEST_F(DesktopTest, SizeAndColumnWidthsAreKeptForTheNextOpening) {
    openWindow(kClients);
    window->resize(760, 470);
    window->DBGrid1->setColumnWidth(0, 290);
    window->close();
    window.reset();

    showWindow();
    EXPECT_EQ(window->size(), QSize(760, 470));
    EXPECT_EQ(window->DBGrid1->columnWidth(0), 290);
}

TEST_F(DesktopTest, TabOrderAndShortcuts) {
    openWindow(kClients);
    EXPECT_EQ(QApplication::focusWidget(), window->DBGrid1);
    // Each step: the key pressed on the focused widget, and where the focus is after it.
    const struct {
        QKeySequence key;
        QString focus;
    } steps[] = {
        {QKeySequence(Qt::Key_Tab), "DBGrid1"},  // from cell to cell, never out of the grid
        {QKeySequence(Qt::CTRL | Qt::Key_F), "edtFind"},
        {QKeySequence(Qt::Key_Tab), "DBGrid1"},
        {QKeySequence(Qt::SHIFT | Qt::Key_Tab), "DBGrid1"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key.toString().toStdString());
        EXPECT_EQ(testsupport::focusPath(*window, {step.key}), QStringList{step.focus});
    }
    EXPECT_EQ(window->ToolButton4->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    testsupport::focusPath(*window, {QKeySequence(Qt::CTRL | Qt::Key_W)});
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopTest, EveryControlHasANameForScreenReadersAndATip) {
    openWindow(kClients);
    for (QAction* action : {window->btnNew, window->btnSave, window->btnDel, window->ToolButton4}) {
        auto* button = qobject_cast<QToolButton*>(window->ToolBar1->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty());
        EXPECT_FALSE(action->toolTip().isEmpty()) << action->objectName().toStdString();
    }
    for (QWidget* control :
         QList<QWidget*>{window->DBGrid1, window->edtFind, window->StatusPanel, window->ToolBar1})
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    for (QWidget* unlabelled : QList<QWidget*>{window->DBGrid1, window->edtFind})
        EXPECT_FALSE(unlabelled->accessibleDescription().isEmpty())
            << unlabelled->objectName().toStdString();
}

TEST_F(DesktopTest, DarkPaletteKeepsEveryTextReadable) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    openWindow(kClients);
    EXPECT_EQ(testsupport::poorContrast(*window).join(u'\n').toStdString(), "");
    window->close();
    QApplication::setPalette(before);
}

// Run only inside runThisProgram(): the window opened in the desktop the parent chose shows
// everything whole, in the language the parent named.
TEST_F(DesktopTest, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    openWindow(kClients);
    EXPECT_EQ(window->windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(window->StatusPanel->text(), qEnvironmentVariable("TESSALY_TEST_COUNT"));
    EXPECT_GE(window->width(), 515);
    EXPECT_GE(window->height(), 328);
    EXPECT_EQ(cutOffTexts(*window).join(u'\n').toStdString(), "");
}

TEST_F(DesktopTest, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "DesktopTest.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Clients", "TESSALY_TEST_COUNT=2 Clients"},
        {"TESSALY_TEST_TITLE=Kunden", "TESSALY_TEST_COUNT=2 Kunden"});
}

}  // namespace
