#pragma once

// Plugs the list windows into the frame's menu items.

namespace fund::shell {

class MainFrame;

void RegisterWindows(MainFrame& frame);

} // namespace fund::shell
