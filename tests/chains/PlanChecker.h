#pragma once

// Whether a plan keeps the rules of moves, for every test of the planner.

#include "chains/ChainInput.h"
#include "chains/ChainPlan.h"

#include <string>

namespace fund::testing {

// "" when the plan keeps every rule, else the first rule it breaks: each apartment given
// at most once and only to a client it fits, new apartments only to new-housing clients
// and within the free counts, every housed client's own apartment handed on, rings and
// chains within the limits, and the plan's figures as its links add up.
std::string checkPlan(const chains::PlanInput& input, const chains::Limits& limits, const chains::Plan& plan);

} // namespace fund::testing
