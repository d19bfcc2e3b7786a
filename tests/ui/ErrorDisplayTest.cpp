#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/SilentAbort.h"

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <stdexcept>

namespace {

// Errors that escape an event handler of a real widget, as the running program meets them.
class ErrorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { ui::MessageBoxes::clearShown(); }

    // Runs `handler` as the handler of an event that the event loop delivers to a shown
    // widget. (A queued call rather than a click: an error unwinding Qt's delivery of input
    // skips Qt's own clean-ups, which the leak checker reports; the program runs its input
    // handlers through ui::runAsEvent, so that only such plain deliveries reach notify().)
    void deliverWith(const std::function<void()>& handler) {
        QPushButton button(QStringLiteral("Go"));
        button.show();
        bool delivered = false;
        QMetaObject::invokeMethod(
            &button,
            [&] {
                delivered = true;
                handler();
            },
            Qt::QueuedConnection);
        for (int round = 0; round < 100 && !delivered; ++round) QCoreApplication::processEvents();
        ASSERT_TRUE(delivered);
    }
};

struct FullStopCase {
    const char* message;
    const char* shown;
};

TEST_F(ErrorDisplayTest, ShowsTheMessageWithTheFullStopRule) {
    const FullStopCase cases[] = {
        {"Disk full", "Disk full."},
        {"Disk full.", "Disk full."},
        {"Really!", "Really!"},  // '!' sorts before '.'
        {"a, b,", "a, b,"},      // ',' sorts before '.'
        {"Item -", "Item -"},    // '-' sorts before '.'
        {"Path /", "Path /."},   // '/' sorts after '.'
        {"Code 7", "Code 7."},
        {"(x)", "(x)"},  // ')' sorts before '.'
        {"Trailing blank ", "Trailing blank "},
        {"Caf\xc3\xa9", "Caf\xc3\xa9."},
        {"", ""},
    };
    for (const FullStopCase& c : cases) {
        ui::MessageBoxes::clearShown();
        deliverWith([&] { throw std::runtime_error(c.message); });
        const auto shown = ui::MessageBoxes::shown();
        ASSERT_EQ(shown.size(), 1) << c.message;
        EXPECT_EQ(shown[0].kind, ui::BoxKind::Error);
        EXPECT_EQ(shown[0].title, QStringLiteral("Tessaly v 1.0"));
        EXPECT_EQ(shown[0].text, QString::fromUtf8(c.shown)) << c.message;
    }
}

TEST_F(ErrorDisplayTest, SilentAbortShowsNothing) {
    deliverWith([] { throw ui::SilentAbort(); });
    deliverWith([] { throw std::runtime_error("Operation aborted"); });
    EXPECT_TRUE(ui::MessageBoxes::shown().isEmpty());
    // Only the exact text is the silent abort.
    deliverWith([] { throw std::runtime_error("operation aborted"); });
    deliverWith([] { throw std::runtime_error("Operation aborted."); });
    const auto shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].text, QStringLiteral("operation aborted."));
    EXPECT_EQ(shown[1].text, QStringLiteral("Operation aborted."));
}

TEST_F(ErrorDisplayTest, EventLoopGoesOnAfterTheError) {
    int later = 0;
    QTimer::singleShot(0, [] { throw std::runtime_error("first"); });
    QTimer::singleShot(0, [&] { ++later; });
    QTimer::singleShot(0, [] { throw ui::SilentAbort(); });
    QTimer::singleShot(0, [&] { ++later; });
    for (int round = 0; round < 100 && later < 2; ++round) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(later, 2);
    const auto shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("first."));
}

// A window whose show handler fails still opens, after the error is shown.
class FailingShowWidget : public QWidget {
protected:
    void showEvent(QShowEvent*) override { throw std::runtime_error("Table missing"); }
};

TEST_F(ErrorDisplayTest, ErrorInShowHandlerStillOpensTheWindow) {
    FailingShowWidget window;
    window.show();
    EXPECT_TRUE(window.isVisible());
    const auto shown = ui::MessageBoxes::shown();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("Table missing."));
}

TEST_F(ErrorDisplayTest, ErrorOtherThanStdExceptionIsShownToo) {
    deliverWith([] { throw 42; });
    ASSERT_EQ(ui::MessageBoxes::shown().size(), 1);
    EXPECT_EQ(ui::MessageBoxes::shown()[0].kind, ui::BoxKind::Error);
}

}  // namespace
