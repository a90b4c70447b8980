#pragma once

// For tests: a desktop drag setting held in memory that records every change. Installs
// itself while it lives.

#include "platform/ui/DesktopDragSetting.h"

#include <vector>

namespace fund::ui {

class ScriptedDesktopDragSetting final : public DesktopDragSetting {
public:
    explicit ScriptedDesktopDragSetting(bool on);
    ~ScriptedDesktopDragSetting() override;
    ScriptedDesktopDragSetting(const ScriptedDesktopDragSetting&) = delete;
    ScriptedDesktopDragSetting& operator=(const ScriptedDesktopDragSetting&) = delete;

    bool read() override;
    bool setEnabled(bool on) override;

    bool value() const { return m_on; }
    const std::vector<bool>& changes() const { return m_changes; }

private:
    DesktopDragSetting* m_previous = nullptr;
    bool m_on = false;
    std::vector<bool> m_changes;
};

} // namespace fund::ui
