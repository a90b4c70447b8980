#pragma once

// The run every report of the program shares: its files opened through the open counts,
// the progress window reading the report's rows in batches of 25 details, as many batches
// a turn of its event loop as fit in a short time slice, Cancel between turns, and when
// the rows are exhausted the preview and, on approval, printing. Leaves CallResponse 1
// when the pages were previewed, 2 otherwise.

#include "reports/ReportDefinition.h"

namespace fund::store {
class ThreadState;
}

namespace fund::reports {

class ProgressWindow;

// Sees a run from outside: tests press Cancel between batches and read the percent shown.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void opened(ProgressWindow& /*window*/) {}
    // After each batch; `tick` counts the batches of the run from 1.
    virtual void ticked(ProgressWindow& /*window*/, int /*tick*/) {}
    virtual void closing(ProgressWindow& /*window*/) {}
};

// The observer of the runs that start from now on (nullptr: none).
void setRunObserver(RunObserver* observer);

// Details printed per batch, and how long one turn of the event loop goes on printing
// batches: long enough that the run is not held up by the event loop, short enough that
// the window stays live and Cancel is answered at once.
inline constexpr int batchSize = 25;
inline constexpr int sliceMilliseconds = 15;

// Runs the report on the caller's thread state; returns when the preview is closed.
void RunReport(store::ThreadState& state, const ReportDefinition& definition);

} // namespace fund::reports
