#pragma once

// The best plan of moves within the operator's limits, found exactly: the most clients
// housed, then the smallest sum of their queue positions. Where the best plan without
// limits can be split into rings and chains within them it is that split (proven best by
// its bounds); elsewhere an integer program over counts of rings and chain steps of client
// kinds (COIN-OR CBC) finds it. The same input gives the same plan, its clients taken from
// each kind earliest first and listed by queue position.

#include "chains/ChainInput.h"
#include "chains/ChainPlan.h"
#include "chains/PlanStop.h"

#include <stdexcept>

namespace fund::chains {

// The solver gave no proven optimum (it should not on any input; it is reported rather
// than a plan that may not be the best). Its text ends the operator's message, so Russian.
class PlanningFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How the best plan is sought, group by group of clients that share apartment types: by
// the bounds where they are reached, else by the program; or by one of the two only, so
// that they can be compared (with the bounds only, a group that does not reach them is
// reported by PlanningFailed).
enum class Route { Either, Bounds, Program };

// `stop` is looked at between the steps and by the solver as it searches: once requested,
// PlanningCancelled ends the run.
Plan PlanChains(const PlanInput& input, const Limits& limits, Route route = Route::Either,
                const PlanStop& stop = PlanStop::never());

// How many clients a plan without limits on rings and chains would house: a min-cost
// circulation over the same apartment types (LEMON's capacity scaling, which `stop` cannot
// interrupt: it is looked at before and after).
int UnlimitedHoused(const PlanInput& input, const PlanStop& stop = PlanStop::never());

} // namespace fund::chains
