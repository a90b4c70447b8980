#pragma once

// The window "Цепочки": the stored plan of moves link by link, its figures, the limits the
// next plan is made with, the plan's printout, and booking a chain's new apartment.

#include "engines/BrowseWindow.h"

#include <filesystem>
#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::chains {

engines::BrowseWindowDeclaration BrowseCepochkaDeclaration();
// The window for the frame's menu: it takes over the per-thread state.
QWidget* BrowseCepochka(std::unique_ptr<store::ThreadState> state);
// Opens the window on a new per-thread state beside `from` (in the frame's window area
// when `from` is in one), as the menu item does.
void OpenChainsWindow(QWidget& from, const std::filesystem::path& directory);

} // namespace fund::chains
