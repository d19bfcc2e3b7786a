#include "MainWindowOverFile.h"
#include "WindowChecks.h"

#include "forms/ClientAdd.h"
#include "forms/EmailClients.h"
#include "forms/SetUp.h"
#include "forms/uDatabaseLoginFRM.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPixmap>

namespace {

// Whether a picture of `pixels` device pixels fills `shown` logical pixels at `ratio` without
// being stretched: a vector drawn at the screen's size, or a bitmap at least that large.
bool sharp(const QSize& pixels, const QSize& shown, qreal ratio) {
    return pixels.width() >= qCeil(shown.width() * ratio) &&
           pixels.height() >= qCeil(shown.height() * ratio);
}

// A tool button has no name of its own: its action's text names it.
QString describe(const QWidget& widget, const QSize& pixels, const QSize& shown) {
    const auto* button = qobject_cast<const QAbstractButton*>(&widget);
    const QString name =
        widget.objectName().isEmpty() && button ? button->text() : widget.objectName();
    return QStringLiteral("%1 (%2): a picture of %3x%4 pixels shown at %5x%6 points")
        .arg(name, QString::fromLatin1(widget.metaObject()->className()))
        .arg(pixels.width())
        .arg(pixels.height())
        .arg(shown.width())
        .arg(shown.height());
}

struct Seen {
    int pictures = 0;
    QStringList stretched;
};

// The pictures of `window`, and among them each that the screen would have to stretch from
// fewer pixels than it shows: the icons of its buttons and tool buttons as Qt draws them at
// the window's device pixel ratio, and the pictures of its labels.
Seen picturesOf(QWidget& window) {
    Seen seen;
    QStringList& found = seen.stretched;
    const qreal ratio = window.devicePixelRatioF();
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->icon().isNull() || !button->isVisibleTo(&window)) continue;
        const QSize shown = button->iconSize();
        const QSize pixels = button->icon().pixmap(shown, ratio).size();
        ++seen.pictures;
        if (!sharp(pixels, shown, ratio)) found << describe(*button, pixels, shown);
    }
    for (QLabel* label : window.findChildren<QLabel*>()) {
        const QPixmap picture = label->pixmap();
        if (picture.isNull() || !label->isVisibleTo(&window)) continue;
        const QSize shown = label->hasScaledContents() ? label->contentsRect().size()
                                                       : picture.deviceIndependentSize().toSize();
        ++seen.pictures;
        if (!sharp(picture.size(), shown, ratio)) found << describe(*label, picture.size(), shown);
    }
    return seen;
}

using PicturesOverFile = MainWindowOverFile;

// Run by the next test at the scale it names (TESSALY_TEST_RATIO): the main window's picture
// list and every window that shows its pictures.
TEST_F(PicturesOverFile, DISABLED_SharpInThisEnvironment) {
    connectTo();
    TfrmMain& main = mainWindow();
    main.show();
    const qreal ratio = main.devicePixelRatioF();
    ASSERT_EQ(ratio, qEnvironmentVariable("TESSALY_TEST_RATIO").toDouble())
        << "the scale asked for is the scale the windows are drawn at";
    for (int index : {0, 2, 5, 6, 7, 9}) {
        const QSize shown(16, 16);
        EXPECT_TRUE(sharp(main.Img[index].pixmap(shown, ratio).size(), shown, ratio))
            << "picture " << index << " of the main window's list";
    }
    const auto online = [] { return true; };
    TfrmClientAdd clients(main.con, main.Img, &main);
    TfrmSetUp settings(main.con, main.Img, online, &main);
    TfrmEmailClients composition(main.con, main.Img, online, &main);
    TDBLoginFRM login;
    const struct {
        const char* name;
        QWidget* window;
        int pictures;  // at least this many: a window that shows none proves nothing
    } windows[] = {
        {"client window", &clients, 3},
        {"settings window", &settings, 2},
        {"composition window", &composition, 3},
        {"database location", &login, 4},
    };
    for (const auto& shown : windows) {
        shown.window->show();
        const Seen seen = picturesOf(*shown.window);
        EXPECT_GE(seen.pictures, shown.pictures) << shown.name;
        EXPECT_EQ(seen.stretched.join(u'\n').toStdString(), "") << shown.name;
        shown.window->hide();
    }
}

TEST(Pictures, SharpAtEveryScale) {
    const struct {
        const char* name;
        QStringList environment;
    } scales[] = {
        {"100 %", {"QT_SCALE_FACTOR=1", "TESSALY_TEST_RATIO=1"}},
        {"200 %", {"QT_SCALE_FACTOR=2", "TESSALY_TEST_RATIO=2"}},
    };
    for (const auto& scale : scales) {
        QString output;
        EXPECT_EQ(testsupport::runThisProgram("PicturesOverFile.DISABLED_SharpInThisEnvironment",
                                              scale.environment, &output),
                  0)
            << scale.name << "\n"
            << output.toStdString();
    }
}

}  // namespace
