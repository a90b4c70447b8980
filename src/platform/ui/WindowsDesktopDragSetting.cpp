#include "platform/ui/WindowsDesktopDragSetting.h"

#ifdef _WIN32

#include <windows.h>

namespace fund::ui {

bool WindowsDesktopDragSetting::read() {
    BOOL on = FALSE;
    if (!SystemParametersInfoW(SPI_GETDRAGFULLWINDOWS, 0, &on, 0)) {
        return false;
    }
    return on != FALSE;
}

bool WindowsDesktopDragSetting::setEnabled(bool on) {
    // The new value travels in uiParam; the profile is written and every window told.
    return SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, on ? TRUE : FALSE, nullptr,
                                 SPIF_UPDATEINIFILE | SPIF_SENDCHANGE) != FALSE;
}

} // namespace fund::ui

#endif
