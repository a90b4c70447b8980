#pragma once

// An export run in the progress window the reports show: a step of rows per tick, the
// percent done, and Cancel between steps.

#include "office/ExportRun.h"

class QWidget;

namespace fund::office {

inline constexpr int rowsPerTick = 2000;

ExportRun::State RunWithProgress(ExportRun& run, QWidget* parent);

} // namespace fund::office
