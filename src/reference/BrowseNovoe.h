#pragma once

// The new-building list "Новое жильё", started from the menu item "&Новые дома" on a thread
// of its own: each building and floor with its apartments built and still free per room count.

#include "engines/BrowseWindow.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseNovoeDeclaration();
// The window for the frame's menu: it takes over the per-thread state.
QWidget* BrowseNovoe(std::unique_ptr<store::ThreadState> state);

} // namespace fund::reference
