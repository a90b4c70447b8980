#pragma once

// The Windows setting "show window contents while dragging".

#ifdef _WIN32

#include "platform/ui/DesktopDragSetting.h"

namespace fund::ui {

class WindowsDesktopDragSetting final : public DesktopDragSetting {
public:
    bool read() override;
    bool setEnabled(bool on) override;
};

} // namespace fund::ui

#endif
