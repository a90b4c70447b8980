#pragma once

// Clients who want the same, hand over the same and take the same kind of apartment are
// interchangeable: the planners work on counts of such kinds over apartment types.

#include "chains/ChainInput.h"

#include <cstddef>
#include <vector>

namespace fund::chains {

inline constexpr int NoType = -1;

struct Kind {
    bool newHousing = false; // takes a free new apartment, else a handed-over one
    int wish = NoType;       // type the kind receives
    int handed = NoType;     // type it hands over, NoType for nothing
    std::vector<std::size_t> members; // indices into the input's clients, earliest first
};

struct ChainKinds {
    std::vector<Housing> types;
    std::vector<int> freeCount; // free new apartments per type
    std::vector<Kind> kinds;    // only kinds that some plan could house
    // Waiting kinds that receive each type.
    std::vector<std::vector<int>> waitingByWish;

    static ChainKinds group(const PlanInput& input);

    // Kinds that share no apartment type, directly or through other kinds, neither compete
    // for an apartment nor pass one on to each other, so each such group has its own best
    // plan: the groups in the order of their first kind, each with every type and free count.
    std::vector<ChainKinds> apart() const;
};

} // namespace fund::chains
