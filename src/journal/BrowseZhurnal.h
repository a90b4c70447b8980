#pragma once

// "Журнал изменений": the change log newest first, filtered by client, operator, date range
// and changed field, on the list engine; the highlighted entry's old and new values on
// "Подробно", a client's queue history on "История очереди".

#include "engines/BrowseWindow.h"

#include <memory>

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::journal {

// The window for the frame's menu, or for one client (`client` > 0) from the client list.
QWidget* BrowseZhurnal(std::unique_ptr<store::ThreadState> state, int client = 0);

} // namespace fund::journal
