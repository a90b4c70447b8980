#pragma once

// A plan of moves: chains that start at a free new apartment and rings of swaps, each
// as its links in order.

#include "chains/ChainInput.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fund::chains {

// One client's move: what they receive, and where their own apartment goes.
struct Link {
    std::int64_t client = 0;
    // The client whose apartment this one receives; 0 for a new apartment.
    std::int64_t from = 0;
    // The building record of the new apartment (when `from` is 0).
    std::size_t building = 0;
    Housing receives;
    // The client who receives this one's apartment; 0 when it stays with the fund or the
    // client hands over nothing.
    std::int64_t to = 0;
    std::optional<Housing> handsOver;
};

struct Chain {
    bool ring = false;
    std::vector<Link> links; // in the order the apartments pass on
};

struct Plan {
    std::vector<Chain> chains; // chains and rings by their first client's queue position
    int housed = 0;
    std::int64_t positionSum = 0;
    int newApartments = 0; // new apartments used: one per chain
    int leftToFund = 0;    // handed-over apartments nobody in the plan takes
    // Groups of clients (sharing no apartment type) whose plan reached the bounds of the
    // plan without limits, and groups the integer program planned.
    int groupsByBounds = 0;
    int groupsByProgram = 0;
};

} // namespace fund::chains
