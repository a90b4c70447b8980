/*
 * Keeps one process-wide pointer behind a mutex: the setter swaps it, and the getter returns what
 * it points at or, when it is null, a single object chosen at compile time for the platform.
 */
#include "platform/ui/DesktopDragSetting.h"

#include "platform/ui/NullDesktopDragSetting.h"
#include "platform/ui/WindowsDesktopDragSetting.h"

#include <mutex>

namespace fund::ui {
namespace {

struct Registry {
    std::mutex mutex;
    DesktopDragSetting* current = nullptr;
};

Registry& registry() {
    static Registry r;
    return r;
}

DesktopDragSetting& systemSetting() {
#ifdef _WIN32
    static WindowsDesktopDragSetting setting;
#else
    static NullDesktopDragSetting setting;
#endif
    return setting;
}

} // namespace

DesktopDragSetting& desktopDragSetting() {
    std::lock_guard lock(registry().mutex);
    return registry().current ? *registry().current : systemSetting();
}

void setDesktopDragSetting(DesktopDragSetting* setting) {
    std::lock_guard lock(registry().mutex);
    // Not owned: the object must stay alive until another pointer or nullptr replaces it.
    registry().current = setting;
}

} // namespace fund::ui
