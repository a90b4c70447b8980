#pragma once

// The client list, the fund's main working window: the clients in six orders, the credit
// that remains to the fund, the client form, the two printouts and the two matching runs.
// Started from the menu item "&Ввод данных" on a thread of its own.

#include "engines/BrowseWindow.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

class CreditBalance;

// `balance` holds the window values FONDKR, SUMKR and OSTL; the list keeps it up to date.
engines::BrowseWindowDeclaration BrowseBaseDeclaration(const std::shared_ptr<CreditBalance>& balance);
// The window for the frame's menu: it takes over the per-thread state and reads the fund's
// total before the list opens its files.
QWidget* BrowseBase(std::unique_ptr<store::ThreadState> state);

} // namespace fund::queue
