#pragma once

// The planning of "Подбор цепочек" off the window's thread: the progress window the reports
// show stays up, modal to the calling window only, while a worker thread plans on plain
// data; the program repaints and the other windows go on. Cancel (or the program closing
// the progress window) stops the planning and waits for the worker, so nothing of the run
// outlives the call.

#include "chains/ChainRun.h"

class QWidget;

namespace fund::chains {

// PlanMoves on a worker thread; ends with what it ends with, or with PlanningCancelled
// when the progress window was closed before it finished.
PlannedMoves PlanWithProgress(QWidget* caller, const PlanInput& input, const Limits& limits);

} // namespace fund::chains
