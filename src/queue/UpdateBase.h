#pragma once

// The client form: adds, changes or deletes one client. A new client is numbered and added
// before the window opens; the form computes the costs and looks the districts up.

#include "engines/FormDialog.h"

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

engines::FormWindowDeclaration UpdateBaseDeclaration();
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
int UpdateBase(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::queue
