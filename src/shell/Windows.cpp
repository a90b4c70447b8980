#include "shell/Windows.h"

#include "shell/MainFrame.h"

namespace fund::shell {

// Each window folder adds its items here as its windows land.
void RegisterWindows(MainFrame& frame) { (void)frame; }

} // namespace fund::shell
