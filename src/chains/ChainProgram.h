#pragma once

// The integer program behind PlanChains: its columns are rings of client kinds, chain
// steps of a kind at a position in a chain, and the clients of each kind one by one (so
// that a kind is filled with its earliest clients at increasing cost).

#include "chains/ChainInput.h"
#include "chains/ChainKinds.h"
#include "chains/PlanStop.h"

#include <cstdint>
#include <vector>

namespace fund::chains {

struct ChainProgram {
    struct Ring {
        std::vector<int> kinds; // kind i+1 receives the apartment of kind i, the first the last's
    };
    struct Step {
        int kind;
        int position; // 1 for the new apartment's receiver
    };

    std::vector<Ring> rings;
    std::vector<Step> steps;
    // Rings, steps, then one column per client of each kind.
    std::size_t columns() const;

    // How many times each ring and each step is used in the best plan.
    struct Solution {
        std::vector<int> rings;
        std::vector<int> steps;
    };

    static ChainProgram build(const ChainKinds& kinds, const Limits& limits);
    // The solver looks at `stop` between its iterations and nodes.
    Solution solve(const PlanInput& input, const ChainKinds& kinds, const PlanStop& stop) const;
};

} // namespace fund::chains
