#pragma once

// The best plan of moves within the operator's limits, found exactly by an integer
// program over counts of rings and chain steps of client kinds (COIN-OR CBC): the most
// clients housed, then the smallest sum of their queue positions. The same input gives the
// same plan, its clients taken from each kind earliest first and listed by queue position.

#include "chains/ChainInput.h"
#include "chains/ChainPlan.h"

#include <stdexcept>

namespace fund::chains {

// The solver gave no proven optimum (it should not on any input; it is reported rather
// than a plan that may not be the best).
class PlanningFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Plan PlanChains(const PlanInput& input, const Limits& limits);

// How many clients a plan without limits on rings and chains would house: a min-cost
// circulation over the same apartment types (LEMON's capacity scaling).
int UnlimitedHoused(const PlanInput& input);

} // namespace fund::chains
