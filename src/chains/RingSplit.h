#pragma once

// Splits the moves among waiting clients that a plan without limits houses in rings into
// rings of two and three: over the apartment types, each move is an edge from the type a
// client receives to the type they hand over, every type hands on as many as it takes, and
// a ring is a closed walk of two or three edges (one client alone never forms a ring).

#include <cstddef>
#include <optional>
#include <vector>

namespace fund::chains {

// The types of a ring in the order the apartments pass on: the client at edge i receives
// types[i] and hands over types[i+1], the last hands over types[0].
struct TypeRing {
    int size = 0; // 2 or 3
    int types[3] = {0, 0, 0};
};

// `edges[u * typeCount + v]`: the moves from type u to type v. Nothing when no split into
// rings of at most `ringClients` is found; the search is seeded, so the same edges always
// give the same answer.
std::optional<std::vector<TypeRing>> splitIntoRings(std::size_t typeCount, std::vector<int> edges,
                                                    int ringClients);

} // namespace fund::chains
