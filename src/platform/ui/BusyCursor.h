#pragma once

// The wait cursor for as long as the object lives; nests.

namespace fund::ui {

class BusyCursor final {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_shown = false;
};

} // namespace fund::ui
