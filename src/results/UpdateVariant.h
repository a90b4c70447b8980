#pragma once

// The variant form: adds, changes or deletes one variant of a client. It has no address
// entry, so a variant added here has an empty address and a changed one keeps its own.

#include "engines/FormDialog.h"

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::results {

engines::FormWindowDeclaration UpdateVariantDeclaration();
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
int UpdateVariant(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::results
