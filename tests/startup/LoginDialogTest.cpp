#include "TempSetup.h"
#include "WindowChecks.h"

#include "forms/uDatabaseLoginFRM.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Where `w` stands inside the border of the dialog.
QRect placeInDialog(const QWidget& w, const TDBLoginFRM& dialog) {
    return QRect(w.mapTo(&dialog, QPoint(0, 0)) - QPoint(10, 10), w.size());
}

TEST(LoginDialog, ControlsCaptionsAndPlaces) {
    TDBLoginFRM dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orvessa Emailing © Database Login"))
        << "design caption until shown";
    dialog.show();
    // The designed places, kept by the layout at the desktop's font: the picture and the
    // group box side by side, the buttons under the group box at its two ends.
    const QRect picture = placeInDialog(*dialog.cxImage1, dialog);
    const QRect group = placeInDialog(*dialog.cxGroupBox1, dialog);
    const QRect activate = placeInDialog(*dialog.Button1, dialog);
    const QRect exit = placeInDialog(*dialog.Button2, dialog);
    EXPECT_EQ(picture.topLeft(), QPoint(0, 8));
    EXPECT_EQ(group.topLeft(), QPoint(152, 0));
    EXPECT_GE(group.width(), 337);
    EXPECT_GE(group.height(), 129);
    EXPECT_EQ(activate.topLeft(), QPoint(group.left(), group.bottom() + 9));
    EXPECT_EQ(exit.top(), activate.top());
    EXPECT_EQ(exit.right(), group.right());
    for (const QRect& button : {activate, exit}) {
        EXPECT_GE(button.width(), 113);
        EXPECT_GE(button.height(), 25);
    }
    // Inside the group box, one below the other at its left: the icon, the label, the edit,
    // and "..." under the edit's right end.
    const QRect icon = dialog.Image1->geometry();
    const QRect label = dialog.Label1->geometry();
    const QRect edit = dialog.edDBPath->geometry();
    const QRect browse = dialog.cxButton1->geometry();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    for (const QRect& r : {icon, label, edit}) EXPECT_EQ(r.left(), 8);
    EXPECT_GT(label.top(), icon.bottom());
    EXPECT_GT(edit.top(), label.bottom());
    EXPECT_GT(browse.top(), edit.bottom());
    EXPECT_EQ(browse.right(), edit.right());
    EXPECT_GE(edit.width(), 326);
    EXPECT_GE(browse.width(), 62);
    EXPECT_GE(browse.height(), 25);
    EXPECT_EQ(dialog.cxGroupBox1->title(), QStringLiteral("Orvessa Emailing Database Settings"));
    EXPECT_EQ(dialog.cxButton1->text(), QStringLiteral("..."));
    EXPECT_EQ(dialog.Button1->text(), QStringLiteral("Activate"));
    EXPECT_EQ(dialog.Button2->text(), QStringLiteral("Exit"));
    EXPECT_FALSE(dialog.Button1->icon().isNull());
    EXPECT_FALSE(dialog.Button2->icon().isNull());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Database:"));
    EXPECT_TRUE(dialog.Label1->font().bold());
    EXPECT_EQ(dialog.Label1->buddy(), dialog.edDBPath);
    EXPECT_FALSE(dialog.cxImage1->pixmap().isNull());
    EXPECT_FALSE(dialog.Image1->pixmap().isNull());
    EXPECT_EQ(dialog.Image1->parentWidget(), dialog.cxGroupBox1);
    EXPECT_EQ(dialog.edDBPath->parentWidget(), dialog.cxGroupBox1);
    EXPECT_EQ(dialog.cxButton1->parentWidget(), dialog.cxGroupBox1);
    // Controls stand inside a border of 10 pixels.
    EXPECT_EQ(dialog.cxImage1->mapTo(&dialog, QPoint(0, 0)), QPoint(10, 18));
    // The design's beige is the theme's window colour; the label's black is the theme's text.
    EXPECT_EQ(dialog.palette().color(dialog.backgroundRole()), QApplication::palette().window());
    EXPECT_EQ(dialog.Label1->palette().color(dialog.Label1->foregroundRole()),
              QApplication::palette().windowText().color());
    // Each button has a shortcut named in its tip; the edit has a name for screen readers.
    for (const QPushButton* button : {dialog.cxButton1, dialog.Button1, dialog.Button2}) {
        EXPECT_FALSE(button->shortcut().isEmpty()) << button->objectName().toStdString();
        EXPECT_TRUE(
            button->toolTip().contains(button->shortcut().toString(QKeySequence::NativeText)))
            << button->objectName().toStdString();
        EXPECT_FALSE(button->autoDefault()) << "Enter presses no button";
    }
    EXPECT_FALSE(dialog.edDBPath->accessibleName().isEmpty());
    EXPECT_FALSE(dialog.edDBPath->accessibleDescription().isEmpty());
    EXPECT_FALSE(dialog.cxButton1->accessibleName().isEmpty()) << "\"...\" says nothing aloud";
}

TEST(LoginDialog, FixedWindowWithoutTitleBarButtons) {
    TDBLoginFRM dialog;
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.show();
    // The client area of a 535 by 237 window, or larger where the font needs more.
    EXPECT_EQ(dialog.size(), QSize(535 - 6, 237 - 29).expandedTo(dialog.sizeHint()));
    EXPECT_GE(dialog.width(), 535 - 6);
    EXPECT_GE(dialog.height(), 237 - 29);
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

TEST(LoginDialog, TabOrderAndFocusOnShow) {
    TempSetup machine;
    machine.storeDbPath(QStringLiteral("/srv/clients.mdb"));
    TDBLoginFRM dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Kestova © Database Login"));
    EXPECT_EQ(dialog.edDBPath->text(), QStringLiteral("/srv/clients.mdb"));
    EXPECT_EQ(dialog.focusWidget(), dialog.edDBPath);
    // The stops of the Tab key from the edit on, past widgets that take no tab focus.
    QList<const QWidget*> stops;
    const QWidget* w = dialog.edDBPath;
    // The focus chain is a ring, so the walk needs its own end: it stops at five stops, before the
    // edit comes round again, or after 50 steps if fewer are found.
    for (int steps = 0; steps < 50 && stops.size() < 5; ++steps) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog)) {
            stops.append(w);
        }
        w = w->nextInFocusChain();
    }
    const QList<const QWidget*> expected = {dialog.edDBPath, dialog.cxButton1, dialog.Button1,
                                            dialog.Button2, dialog.cxImage1};
    EXPECT_EQ(stops, expected);
    dialog.close();
}

}  // namespace

namespace {

TEST(LoginDialog, DarkPaletteKeepsEveryTextReadableAlsoWithTheMissingPathMarked) {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(testsupport::darkPalette());
    {
        TDBLoginFRM dialog;
        dialog.show();
        EXPECT_EQ(testsupport::poorContrast(dialog).join(u'\n').toStdString(), "");
        QPalette marked = dialog.edDBPath->palette();
        marked.setColor(QPalette::Base, TDBLoginFRM::missingValueColour(marked));
        dialog.edDBPath->setPalette(marked);
        EXPECT_EQ(testsupport::poorContrast(dialog).join(u'\n').toStdString(), "");
    }
    QApplication::setPalette(before);
}

}  // namespace

namespace {

// Run only inside runThisProgram(): the dialog in the environment the parent chose shows
// everything whole, in the language the parent named.
TEST(LoginDialog, DISABLED_ShownWholeInThisEnvironment) {
    testsupport::startAsTheDesktopAsks();
    TDBLoginFRM dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), qEnvironmentVariable("TESSALY_TEST_TITLE"));
    EXPECT_EQ(dialog.Button2->text(), qEnvironmentVariable("TESSALY_TEST_EXIT"));
    EXPECT_EQ(testsupport::cutOffTexts(dialog).join(u'\n').toStdString(), "");
}

TEST(LoginDialog, NothingIsCutOffAtEveryScaleFontAndLanguage) {
    testsupport::expectShownWholeEverywhere(
        "LoginDialog.DISABLED_ShownWholeInThisEnvironment",
        {"TESSALY_TEST_TITLE=Kestova © Database Login", "TESSALY_TEST_EXIT=Exit"},
        {"TESSALY_TEST_TITLE=Kestova © Datenbankanmeldung", "TESSALY_TEST_EXIT=Beenden"});
}

}  // namespace
