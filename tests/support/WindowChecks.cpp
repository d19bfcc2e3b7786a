/*
 * Looks through the widgets of a live window for cut-off or faint text, moves the keyboard focus
 * through it, and runs the test program again under other desktop settings. Both inspections skip
 * widgets that are hidden within the window and add one line for each fault, so an empty list
 * means none was found. The keyboard helpers rely on the focus the application has at that moment,
 * so each call goes on from where the last one left it. Desktop settings travel as environment
 * variables: the parent puts them into the child's environment, and the child scales its font from
 * them at start.
 */
#include "WindowChecks.h"

#include "WaitUntil.h"
#include "platform/ui/Translations.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFont>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace testsupport {

namespace {

// The class name stands in where no object name is set, so that a fault in an unnamed label still
// reads "QLabel".
QString nameOf(const QWidget& widget) {
    return widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                         : widget.objectName();
}

QString sizes(const QSize& has, const QSize& needs) {
    return QStringLiteral("%1x%2, needs %3x%4")
        .arg(has.width())
        .arg(has.height())
        .arg(needs.width())
        .arg(needs.height());
}

// One dimension too small is enough. A need of 0 is never missed, which the caller uses to leave a
// dimension out.
bool smallerThan(const QSize& has, const QSize& needs) {
    return has.width() < needs.width() || has.height() < needs.height();
}

// A line edit's placeholder is its label: it must fit beside the frame and a clear button.
bool placeholderCut(const QLineEdit& edit) {
    if (edit.placeholderText().isEmpty()) return false;
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    const int clearButton = edit.isClearButtonEnabled() ? edit.height() : 0;
    // An edit 200 wide and 30 high with a frame of 2 and a clear button, counted as a square of
    // the edit's height, leaves 200 - 4 - 4 - 30 = 162: a placeholder 162 wide fits, one of 163 is
    // cut.
    const int room = edit.width() - 2 * frame - 4 - clearButton;
    return room < edit.fontMetrics().horizontalAdvance(edit.placeholderText());
}

void checkHeader(const QHeaderView& header, QStringList& cut) {
    // The titles come from the model, so a header without one has nothing to measure.
    if (!header.model()) return;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    for (int i = 0; i < header.count(); ++i) {
        // A hidden section has size 0 and would otherwise be reported as too narrow for its title.
        if (header.isSectionHidden(i)) continue;
        const QString title = header.model()->headerData(i, header.orientation()).toString();
        // The margin counts on both sides: a title 60 wide with a margin of 4 needs a column of
        // 68. Row titles of a vertical header are not compared.
        const int needs = header.fontMetrics().horizontalAdvance(title) + 2 * margin;
        if (header.orientation() == Qt::Horizontal && header.sectionSize(i) < needs)
            cut << QStringLiteral("%1 column \"%2\": %3 wide, needs %4")
                       .arg(nameOf(header))
                       .arg(title)
                       .arg(header.sectionSize(i))
                       .arg(needs);
    }
    if (header.orientation() == Qt::Horizontal && header.height() < header.fontMetrics().height())
        cut << QStringLiteral("%1: %2 high, its text %3")
                   .arg(nameOf(header))
                   .arg(header.height())
                   .arg(header.fontMetrics().height());
}

// None of these classes derives from another, so the order of the branches does not matter. A
// widget of another kind adds nothing here.
void checkWidget(const QWidget& widget, QStringList& cut) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->text().isEmpty()) return;
        // A wrapped label may have whatever width its layout gave it, so its need is the height at
        // that width, with a width of 0 that cannot fail. One 120x32 whose text wraps to 48 high
        // is reported as "120x32, needs 0x48".
        const QSize needs = label->wordWrap() ? QSize(0, label->heightForWidth(label->width()))
                                              : label->minimumSizeHint();
        // The three strings go into one arg() call, which fills the places in a single pass: a
        // "%1" inside the label's own text stays as it is.
        if (smallerThan(label->size(), needs))
            cut << QStringLiteral("%1 \"%2\": %3")
                       .arg(nameOf(widget), label->text(), sizes(label->size(), needs));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        // Buttons are held to their full size hint, the combo and spin boxes below to their
        // minimum one.
        if (smallerThan(button->size(), button->sizeHint()))
            cut << QStringLiteral("%1 \"%2\": %3")
                       .arg(nameOf(widget), button->text(),
                            sizes(button->size(), button->sizeHint()));
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        if (smallerThan(combo->size(), combo->minimumSizeHint()))
            cut << QStringLiteral("%1 \"%2\": %3")
                       .arg(nameOf(widget), combo->currentText(),
                            sizes(combo->size(), combo->minimumSizeHint()));
    } else if (const auto* spinBox = qobject_cast<const QAbstractSpinBox*>(&widget)) {
        if (smallerThan(spinBox->size(), spinBox->minimumSizeHint()))
            cut << QStringLiteral("%1 \"%2\": %3")
                       .arg(nameOf(widget), spinBox->text(),
                            sizes(spinBox->size(), spinBox->minimumSizeHint()));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        // A drop-down's or spin box's own edit draws inside its frame: that one is measured.
        const bool insideDropDown = qobject_cast<const QComboBox*>(edit->parentWidget()) ||
                                    qobject_cast<const QAbstractSpinBox*>(edit->parentWidget());
        // The edit inside a combo or spin box is excused from the size test but not from the
        // placeholder test.
        if ((!insideDropDown && smallerThan(edit->size(), edit->minimumSizeHint())) ||
            placeholderCut(*edit))
            cut << QStringLiteral("%1 \"%2\": %3 wide")
                       .arg(nameOf(widget), edit->placeholderText())
                       .arg(edit->width());
    } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        checkHeader(*header, cut);
    }
}

// The widget lies wholly inside its parent (a scroll area's content may reach past it).
void checkInsideParent(const QWidget& widget, QStringList& cut) {
    const QWidget* parent = widget.parentWidget();
    // A window's geometry is in screen coordinates and cannot be compared with its parent's
    // rectangle.
    if (!parent || widget.isWindow() || qobject_cast<const QAbstractScrollArea*>(parent)) return;
    // Qt gives the viewport of a scroll area this name; content larger than it is scrolled into
    // view, not lost.
    if (parent->objectName() == QLatin1String("qt_scrollarea_viewport")) return;
    // Both rectangles are in the parent's coordinates: in a parent 300 wide, a child at x 250 with
    // width 60 ends at 310 and is reported.
    if (!parent->rect().contains(widget.geometry()))
        cut << QStringLiteral("%1 reaches past %2").arg(nameOf(widget), nameOf(*parent));
}

// Turns each sRGB channel back into linear light before weighting it. The weights add up to 1, so
// black gives 0 and white 1.
double luminance(const QColor& colour) {
    const auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

// The colours a widget paints its text in and behind it.
std::pair<QColor, QColor> textColours(const QWidget& widget) {
    // The colours are read from the palette, not from drawn pixels, so what a widget paints in
    // colours of its own goes unnoticed.
    const QPalette& colours = widget.palette();
    if (qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
        qobject_cast<const QPlainTextEdit*>(&widget) ||
        qobject_cast<const QAbstractItemView*>(&widget))
        return {colours.color(QPalette::Text), colours.color(QPalette::Base)};
    if (qobject_cast<const QHeaderView*>(&widget) || qobject_cast<const QAbstractButton*>(&widget))
        return {colours.color(QPalette::ButtonText), colours.color(QPalette::Button)};
    // A label lands here. A role not set on the widget itself is worked out by Qt: the
    // background's from the parent, the foreground's to go with that background.
    return {colours.color(widget.foregroundRole()), colours.color(widget.backgroundRole())};
}

// Apart from labels, the type alone decides, even while the widget is empty. A spin box or
// editable combo box is judged through the line edit inside it.
bool showsText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(&widget) ||
           qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QTextEdit*>(&widget) ||
           qobject_cast<const QPlainTextEdit*>(&widget) ||
           qobject_cast<const QAbstractItemView*>(&widget) ||
           qobject_cast<const QHeaderView*>(&widget);
}

}  // namespace

QStringList cutOffTexts(const QWidget& window) {
    QStringList cut;
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        // Asks whether the widget would show if the window did, so the pages of a tab widget that
        // are not in front are left out.
        if (!widget->isVisibleTo(&window)) continue;
        checkWidget(*widget, cut);
        checkInsideParent(*widget, cut);
    }
    return cut;
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, two
    // equal colours give 1. The order of the arguments does not matter.
    return (lighter + 0.05) / (darker + 0.05);
}

QStringList poorContrast(const QWidget& window, double minimum) {
    QStringList poor;
    // findChildren() does not return the window itself, which may show text of its own.
    QList<const QWidget*> widgets{&window};
    for (const QWidget* child : window.findChildren<QWidget*>()) widgets << child;
    for (const QWidget* widget : widgets) {
        // Disabled widgets are passed over, as WCAG asks no contrast of inactive controls.
        if (!widget->isVisibleTo(&window) || !widget->isEnabled() || !showsText(*widget)) continue;
        const auto [text, background] = textColours(*widget);
        const double ratio = contrastRatio(text, background);
        // The unrounded ratio is compared: 4.496 fails a minimum of 4.5, though the message shows
        // it as 4.50.
        if (ratio < minimum)
            poor << QStringLiteral("%1: %2 on %3, %4:1")
                        .arg(nameOf(*widget), text.name(), background.name())
                        .arg(ratio, 0, 'f', 2);
    }
    return poor;
}

QPalette darkPalette() {
    QPalette dark;
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x23, 0x23, 0x23);
    const QColor text(0xee, 0xee, 0xee);
    // Without a colour group, setColor() sets the active, inactive and disabled colours alike.
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::ToolTipBase, QColor(0x4a, 0x44, 0x1c));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(0xa0, 0xa0, 0xa0));
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    // Black reaches about 5.3:1 on this blue, where the light text colour would reach about 3.4:1.
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Link, QColor(0x56, 0xa8, 0xf5));
    // Styles shade edges with these three: Light lies above the window's 0x35, Mid and Dark below
    // it.
    dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
    dark.setColor(QPalette::Mid, QColor(0x28, 0x28, 0x28));
    dark.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    return dark;
}

QStringList focusPath(QWidget& window, const QList<QKeySequence>& keys) {
    QStringList path;
    for (const QKeySequence& key : keys) {
        QWidget* target = QApplication::focusWidget();
        // With no focus, or the focus in another window, the key goes to the window itself. This
        // is asked anew for each key, since the one before may have moved the focus.
        if (!target || !window.isAncestorOf(target)) target = &window;
        QTest::keySequence(target, key);
        QApplication::processEvents();
        const QWidget* focus = QApplication::focusWidget();
        // One entry is added for each key, empty ones included, so an entry's position tells which
        // key led to it.
        path << (focus && (focus == &window || window.isAncestorOf(focus)) ? focus->objectName()
                                                                           : QString());
    }
    return path;
}

void pressKey(QWidget& window, const QKeySequence& key) {
    QWidget* target = QApplication::focusWidget();
    if (!target || !window.isAncestorOf(target)) target = &window;
    QTest::keySequence(target, key);
    // A button pressed by its shortcut stays down until a timer of Qt's clicks it, and waitUntil()
    // serves the events that let this timer fire. If no button is down, the wait ends at once. The
    // buttons are looked up again each time because a click may remove some; the window itself
    // must outlive the wait.
    const auto released = [&window] {
        const QList<QAbstractButton*> buttons = window.findChildren<QAbstractButton*>();
        return std::none_of(buttons.begin(), buttons.end(),
                            [](const QAbstractButton* b) { return b->isDown(); });
    };
    // The answer is not used: a button still down after two seconds does not fail the test here.
    waitUntil(released, std::chrono::seconds(2));
}

TabWalk walkTabs(QWidget& window, QWidget& first, int steps) {
    TabWalk walk;
    first.setFocus(Qt::TabFocusReason);
    // As when the person came there by a key: the focus frames are drawn from then on.
    window.window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QApplication::processEvents();
    QWidget* had = &first;
    // Taken while the control has the focus, to be compared with its picture once Tab has moved
    // on.
    QImage focused = had->grab().toImage();
    for (int step = 0; step < steps; ++step) {
        walk.path += focusPath(window, {QKeySequence(Qt::Key_Tab)});
        // The control reached by the last step is not judged, as nothing leaves it. In a ring of
        // three controls, three steps judge each of them once.
        if (had->grab().toImage() == focused) walk.unseen << nameOf(*had);
        had = QApplication::focusWidget();
        // The path already holds the empty entry for this step, so it may end up shorter than
        // `steps`.
        if (!had || !window.isAncestorOf(had)) break;
        focused = had->grab().toImage();
    }
    return walk;
}

int runThisProgram(const QString& filter, const QStringList& variables, QString* output) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : variables) {
        // Split at the first equals sign, as a value may hold more:
        // "DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/bus" gives the value "unix:path=/tmp/bus". Each
        // entry must have one. The value replaces an inherited one.
        const qsizetype equals = variable.indexOf(u'=');
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + filter,
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    const bool ended = child.waitForFinished(120000);
    // The second wait lets the killed child end before its output is read and its QProcess
    // destroyed.
    if (!ended) child.kill(), child.waitForFinished();
    *output = QString::fromUtf8(child.readAll());
    // A crash also gives -1, since an exit code means something only after a normal exit.
    return ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

void startAsTheDesktopAsks() {
    ui::installTranslations(QStringLiteral("tessaly"),
                            {QStringLiteral(TESSALY_BUILT_TRANSLATIONS)});
    const double scale = qEnvironmentVariable("TESSALY_TEST_FONT_SCALE", "1").toDouble();
    QFont font = QApplication::font();
    // A font of 10 points at a scale of 1.5 becomes 15 points; without the variable the size stays
    // the same.
    font.setPointSizeF(font.pointSizeF() * scale);
    QApplication::setFont(font);
}

void expectShownWholeEverywhere(const QString& filter, const QStringList& english,
                                const QStringList& german) {
    // LC_ALL outranks LANG, so these runs are in English on a German machine too. The caller's
    // variables come last and win over a setting of the same name.
    const QStringList inEnglish = QStringList{"LC_ALL=C"} + english;
    // An empty LC_ALL counts as unset, which lets LANG decide even if the parent's environment had
    // set it.
    const QStringList inGerman = QStringList{"LC_ALL=", "LANG=de_DE.UTF-8"} + german;
    // Together these make text about three times as large as in the first run, 2 x 1.5.
    const QStringList large = {"QT_SCALE_FACTOR=2", "TESSALY_TEST_FONT_SCALE=1.5"};
    const struct {
        const char* name;
        QStringList environment;
    } desktops[] = {
        {"100 %", inEnglish},
        {"200 %", inEnglish + QStringList{"QT_SCALE_FACTOR=2"}},
        {"font 1.5x", inEnglish + QStringList{"TESSALY_TEST_FONT_SCALE=1.5"}},
        {"German", inGerman},
        {"German, 200 %, font 1.5x", inGerman + large},
    };
    for (const auto& desktop : desktops) {
        QString output;
        // EXPECT rather than ASSERT, so the remaining desktops still run after one fails, and the
        // message carries the child's output.
        EXPECT_EQ(runThisProgram(filter, desktop.environment, &output), 0) << desktop.name << "\n"
                                                                           << output.toStdString();
    }
}

}  // namespace testsupport
