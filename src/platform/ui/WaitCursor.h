#pragma once

// The wait cursor an engine turns on and off through its window: the turns nest, and what
// is still on when the window goes is taken away with it.

#include <memory>
#include <vector>

namespace fund::ui {

class BusyCursor;

class WaitCursor final {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // On adds one turn; off takes the last one away (nothing when none is on).
    void set(bool on);
    void clear();

private:
    std::vector<std::unique_ptr<BusyCursor>> m_turns;
};

} // namespace fund::ui
