/*
 * Stands in for the current desktop drag setting while it lives and then puts the previous one
 * back, so nested instances must end in reverse order.
 */
#include "platform/ui/ScriptedDesktopDragSetting.h"

namespace fund::ui {

ScriptedDesktopDragSetting::ScriptedDesktopDragSetting(bool on)
    : m_previous(&desktopDragSetting()), m_on(on) {
    setDesktopDragSetting(this);
}

ScriptedDesktopDragSetting::~ScriptedDesktopDragSetting() {
    setDesktopDragSetting(m_previous);
}

bool ScriptedDesktopDragSetting::read() {
    return m_on;
}

bool ScriptedDesktopDragSetting::setEnabled(bool on) {
    m_on = on;
    m_changes.push_back(on);
    return true;
}

} // namespace fund::ui
