#pragma once

namespace ui {

// Shows the hourglass (wait cursor) for its lifetime; every path out of the scope,
// an exception included, sets the cursor back. Guards nest.
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;

    static bool active();  // for tests
};

}  // namespace ui
