#pragma once

// The pair form: deletes a pair, freeing its clients; pairs come only from the matching
// run, so it refuses to insert or change one.

#include "engines/FormDialog.h"

class QWidget;

namespace fund::store {
class ThreadState;
}

namespace fund::results {

engines::FormWindowDeclaration UpdatePodborDeclaration();
// Runs the form for CallRequest on the caller's state; returns the response it leaves.
int UpdatePodbor(store::ThreadState& state, QWidget* parent = nullptr);

} // namespace fund::results
