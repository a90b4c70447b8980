#pragma once

// The plan without limits bounds every plan within them: none houses more clients, and of
// those housing as many none has a smaller sum of queue positions than its least. When
// the clients it houses at that least sum can be split into rings and chains within the
// limits, the split reaches both bounds and is a best plan within them, found without the
// integer program. On large queues (tens of thousands of clients over a few hundred
// apartment types) it nearly always is; on small ones the limits usually cost clients.

#include "chains/ChainInput.h"
#include "chains/ChainKinds.h"
#include "chains/PlanStop.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace fund::chains {

// Clients of the input in the order the apartments pass on, and whether they close a ring.
struct Sequence {
    std::vector<std::size_t> clients;
    bool ring = false;
};

// The rings and chains of one group of kinds that reach both bounds, each kind filled
// with its earliest clients; nothing when no such split is found. `stop` is looked at
// between the steps and as the split searches.
std::optional<std::vector<Sequence>> planByBounds(const PlanInput& input, const ChainKinds& kinds,
                                                  const Limits& limits, const PlanStop& stop);

} // namespace fund::chains
