#pragma once

// The district form: adds, changes or deletes one district; asks before deleting.

#include "engines/FormDialog.h"

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::reference {

engines::FormWindowDeclaration UpdateRegionDeclaration();
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
int UpdateRegion(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::reference
