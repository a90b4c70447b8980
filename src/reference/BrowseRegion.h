#pragma once

// The district list: started from the menu item "&Районы" on a thread of its own, or
// borrowed by a form to pick a district.

#include "engines/BrowseWindow.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::reference {

engines::BrowseWindowDeclaration BrowseRegionDeclaration();
// The window for the frame's menu: it takes over the per-thread state.
QWidget* BrowseRegion(std::unique_ptr<store::ThreadState> state);
// Select mode on the caller's state: opens on the district in REG:REGION (or the next one
// after it) and returns Completed with the picked district in REG:REGION, or Cancelled.
int SelectRegion(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::reference
