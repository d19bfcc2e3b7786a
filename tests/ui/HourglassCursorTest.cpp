/*
 * Checks that the wait cursor follows the lifetime of its guard objects, through nesting and
 * through an exception.
 */
#include "platform/ui/HourglassCursor.h"

#include <gtest/gtest.h>
#include <QCursor>
#include <QGuiApplication>
#include <stdexcept>

namespace {

bool waitCursorShown() {
    // Qt returns null when no override cursor is set.
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

TEST(HourglassCursor, NestsAndRestoresOnEveryPath) {
    ASSERT_FALSE(waitCursorShown());
    {
        ui::HourglassCursor outer;
        EXPECT_TRUE(waitCursorShown());
        {
            ui::HourglassCursor inner;
            EXPECT_TRUE(ui::HourglassCursor::active());
        }
        EXPECT_TRUE(waitCursorShown()) << "the outer guard still holds";
        EXPECT_TRUE(ui::HourglassCursor::active());
    }
    EXPECT_FALSE(waitCursorShown());
    EXPECT_FALSE(ui::HourglassCursor::active());

    try {
        ui::HourglassCursor during;
        // Unwinding destroys the guard before the handler is entered.
        throw std::runtime_error("connection refused");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(waitCursorShown());
    // Stricter than the shape check: no override of any shape may remain, so pushes and pops
    // balance.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
