#pragma once

// The run every report of the program shares: its files opened through the open counts,
// the progress window reading the report's rows on a timer, at most 25 details a tick,
// Cancel between ticks, and when the rows are exhausted the preview and, on approval,
// printing. Leaves CallResponse 1 when the pages were previewed, 2 otherwise.

#include "reports/ReportDefinition.h"

namespace fund::store {
class ThreadState;
}

namespace fund::reports {

class ProgressWindow;

// Sees a run from outside: tests press Cancel between ticks and read the percent shown.
class RunObserver {
public:
    virtual ~RunObserver() = default;
    virtual void opened(ProgressWindow& /*window*/) {}
    virtual void ticked(ProgressWindow& /*window*/, int /*tick*/) {}
    virtual void closing(ProgressWindow& /*window*/) {}
};

// The observer of the runs that start from now on (nullptr: none).
void setRunObserver(RunObserver* observer);

// Details printed per timer tick at most, and the tick.
inline constexpr int batchSize = 25;
inline constexpr int tickMilliseconds = 10;

// Runs the report on the caller's thread state; returns when the preview is closed.
void RunReport(store::ThreadState& state, const ReportDefinition& definition);

} // namespace fund::reports
