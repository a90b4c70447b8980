#pragma once

// The pair list "Подбор пар клиентов", started from the menu item "&Подбор цепочки" on a
// thread of its own: shows the pairs the matching run made, prints them and deletes them.

#include "engines/BrowseWindow.h"
#include "platform/numbers/Decimal.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::results {

// The pair last highlighted in one pair list window.
struct PairSelection {
    numbers::DecimalField<5, 0> NUM1;
    numbers::DecimalField<5, 0> NUM2;
};

// The window keeps `selection` up to date on every NewSelection.
engines::BrowseWindowDeclaration BrowsePodborDeclaration(const std::shared_ptr<PairSelection>& selection);
// The window for the frame's menu: it takes over the per-thread state.
QWidget* BrowsePodbor(std::unique_ptr<store::ThreadState> state);

} // namespace fund::results
