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

private:
    bool pushed_ = false;  // whether this guard pushed a cursor (needs a GUI application)
};

}  // namespace ui
