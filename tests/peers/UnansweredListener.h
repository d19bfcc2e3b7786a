#pragma once

#include <vector>

namespace testpeers {

// A listening socket on 127.0.0.1 that never accepts, its one-place queue filled by
// connections of its own, so that a further connection attempt is never answered and runs
// out of time.
class UnansweredListener {
public:
    UnansweredListener();
    ~UnansweredListener();
    UnansweredListener(const UnansweredListener&) = delete;
    UnansweredListener& operator=(const UnansweredListener&) = delete;

    int port() const { return port_; }

    // A port on 127.0.0.1 where nothing listens: connecting is refused at once.
    static int closedPort();

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

}  // namespace testpeers
