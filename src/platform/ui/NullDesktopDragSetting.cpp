/*
 * Stands in where there is no such setting: reading gives off, and a change is accepted without
 * effect.
 */
#include "platform/ui/NullDesktopDragSetting.h"

namespace fund::ui {

bool NullDesktopDragSetting::read() {
    return false;
}

bool NullDesktopDragSetting::setEnabled(bool /*on*/) {
    return true;
}

} // namespace fund::ui
