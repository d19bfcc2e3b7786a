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

TEST(LoginDialog, ControlsCaptionsAndPlaces) {
    TDBLoginFRM dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Orvessa Emailing © Database Login"))
        << "design caption until shown";
    const struct {
        QWidget* control;
        QString caption;
        QRect place;  // -1 for a size that follows the content
    } controls[] = {
        {dialog.cxGroupBox1,
         QStringLiteral("Orvessa Emailing Database Settings"),
         {152, 0, 337, 129}},
        {dialog.cxButton1, QStringLiteral("..."), {272, 93, 62, 25}},
        {dialog.Button1, QStringLiteral("Activate"), {151, 137, 113, 25}},
        {dialog.Button2, QStringLiteral("Exit"), {377, 137, 113, 25}},
        {dialog.Image1, QString(), {8, 16, 32, 32}},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(c.control->geometry(), c.place) << c.control->objectName().toStdString();
    }
    EXPECT_EQ(dialog.cxGroupBox1->title(), controls[0].caption);
    EXPECT_EQ(dialog.cxButton1->text(), controls[1].caption);
    EXPECT_EQ(dialog.Button1->text(), controls[2].caption);
    EXPECT_EQ(dialog.Button2->text(), controls[3].caption);
    EXPECT_FALSE(dialog.Button1->icon().isNull());
    EXPECT_FALSE(dialog.Button2->icon().isNull());
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Database:"));
    EXPECT_TRUE(dialog.Label1->font().bold());
    EXPECT_EQ(dialog.Label1->pos(), QPoint(8, 54));
    EXPECT_EQ(dialog.edDBPath->pos(), QPoint(8, 70));
    EXPECT_EQ(dialog.edDBPath->width(), 326);
    EXPECT_EQ(dialog.cxImage1->pos(), QPoint(0, 8));
    EXPECT_FALSE(dialog.cxImage1->pixmap().isNull());
    EXPECT_EQ(dialog.Image1->parentWidget(), dialog.cxGroupBox1);
    EXPECT_EQ(dialog.edDBPath->parentWidget(), dialog.cxGroupBox1);
    EXPECT_EQ(dialog.cxButton1->parentWidget(), dialog.cxGroupBox1);
    // Controls stand inside a border of 10 pixels.
    EXPECT_EQ(dialog.cxImage1->mapTo(&dialog, QPoint(0, 0)), QPoint(10, 18));
    // The design's beige is the theme's window colour.
    EXPECT_EQ(dialog.palette().color(dialog.backgroundRole()), QApplication::palette().window());
}

TEST(LoginDialog, FixedWindowWithoutTitleBarButtons) {
    TDBLoginFRM dialog;
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_EQ(dialog.size(), QSize(535 - 6, 237 - 29)) << "client area of a 535 by 237 window";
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
