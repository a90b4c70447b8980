#pragma once

// The best plan found by trying every plan within the limits, for small inputs: the most
// clients housed, then the smallest sum of their queue positions.

#include "chains/ChainInput.h"

#include <cstdint>

namespace fund::testing {

struct BestFigures {
    int housed = 0;
    std::int64_t positionSum = 0;
};

BestFigures bruteForceBest(const chains::PlanInput& input, const chains::Limits& limits);

} // namespace fund::testing
