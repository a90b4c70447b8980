#pragma once

// Systems without the setting: it reads as off, so the program never changes it.

#include "platform/ui/DesktopDragSetting.h"

namespace fund::ui {

class NullDesktopDragSetting final : public DesktopDragSetting {
public:
    bool read() override;
    bool setEnabled(bool on) override;
};

} // namespace fund::ui
