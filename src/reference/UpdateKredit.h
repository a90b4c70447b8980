#pragma once

// The credit form: adds, changes or deletes one credit amount.

#include "engines/FormDialog.h"

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::reference {

engines::FormWindowDeclaration UpdateKreditDeclaration();
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
int UpdateKredit(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::reference
