#pragma once

// An export run in the progress window the reports show: steps of rows for a short slice
// of time each turn of the event loop, the percent done, and Cancel between turns.

#include "office/ExportRun.h"

class QWidget;

namespace fund::office {

inline constexpr int rowsPerStep = 200;

ExportRun::State RunWithProgress(ExportRun& run, QWidget* parent);

} // namespace fund::office
