#pragma once

// The desktop setting that shows window contents while a window is dragged. The program
// switches it off for its run and back on at the end; tests put a stand-in in its place.

namespace fund::ui {

class DesktopDragSetting {
public:
    virtual ~DesktopDragSetting() = default;
    // True when window contents show while dragging.
    virtual bool read() = 0;
    // Switches the setting, saving it to the user's profile and telling every window.
    // False when the system refused.
    virtual bool setEnabled(bool on) = 0;
};

// The service in force: the one set last, else the system's (a no-op one off Windows).
DesktopDragSetting& desktopDragSetting();
void setDesktopDragSetting(DesktopDragSetting* setting); // nullptr restores the system's

} // namespace fund::ui
