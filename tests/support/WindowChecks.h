#pragma once

#include <QColor>
#include <QKeySequence>
#include <QList>
#include <QPalette>
#include <QStringList>

class QWidget;

namespace testsupport {

// The texts of `window` that its widgets show only in part: a label, button, tool button,
// check box, spin box or line edit (with its placeholder) smaller than its own size hint, a
// column title wider than its column, a visible widget reaching past its parent's edge. Each
// entry names the widget and the sizes; empty when everything shows whole.
QStringList cutOffTexts(const QWidget& window);

// The contrast of two colours as WCAG 2 defines it, from 1 (none) to 21 (black on white).
double contrastRatio(const QColor& a, const QColor& b);

// Every visible text of `window` whose colour against its background, as the widget's own
// palette paints them, is below `minimum` (4.5:1, WCAG's AA for normal text).
QStringList poorContrast(const QWidget& window, double minimum = 4.5);

// A dark palette as a dark desktop theme has it: light text on dark grey, a dark yellow
// for tool tips.
QPalette darkPalette();

// Presses each key on whatever has the focus and records the object name of the focused
// widget after it ("" when the focus left the window or landed on a widget with no name).
QStringList focusPath(QWidget& window, const QList<QKeySequence>& keys);

// Presses `key` on whatever has the focus in `window`, and waits (at most two seconds) until
// a button it pressed by its letter has been clicked: Qt clicks those a moment later.
void pressKey(QWidget& window, const QKeySequence& key);

// Tab pressed `steps` times from `first` (given the focus): where the focus went, as
// focusPath() names it, and each control that looked the same while it had the focus as
// after it left (a focus nobody can see: no caret, no focus frame).
struct TabWalk {
    QStringList path;
    QStringList unseen;
};
TabWalk walkTabs(QWidget& window, QWidget& first, int steps);

}  // namespace testsupport

namespace testsupport {

// Runs this test program again with `filter` (disabled cases included) and the environment
// changed by `variables` ("NAME=value"); returns its exit status (-1 when it did not end
// within two minutes) and, in `output`, what it printed.
int runThisProgram(const QString& filter, const QStringList& variables, QString* output);

// How a case run by runThisProgram() starts: the built translations installed for the
// language of the environment, as the program does at start, and the application's font made
// TESSALY_TEST_FONT_SCALE times larger (a large desktop font).
void startAsTheDesktopAsks();

// Runs the disabled case `filter` once in each desktop a window must suit: 100 %, 200 %
// (QT_SCALE_FACTOR=2), a font 1.5 times larger, German (LANG=de_DE.UTF-8), and German at
// 200 % with the larger font. `english` and `german` are further variables for the case,
// naming what it must see in each language. Fails the calling test for each that fails.
void expectShownWholeEverywhere(const QString& filter, const QStringList& english,
                                const QStringList& german);

}  // namespace testsupport
