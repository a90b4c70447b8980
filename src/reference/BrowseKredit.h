#pragma once

// The credit list, started from the menu item "&Кредит" on a thread of its own.

#include "engines/BrowseWindow.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseKreditDeclaration();
// The window for the frame's menu: it takes over the per-thread state.
QWidget* BrowseKredit(std::unique_ptr<store::ThreadState> state);

} // namespace fund::reference
