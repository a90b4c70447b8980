#pragma once

// Splits the moves among waiting clients that a plan without limits houses in rings into
// rings of two and three: over the apartment types, each kind of move is an edge from the
// type its clients receive to the type they hand over, every type hands on as many as it
// takes, and a ring is a closed walk of two or three edges (one client alone never forms
// a ring).

#include "chains/PlanStop.h"

#include <optional>
#include <vector>

namespace fund::chains {

struct TypeMoves {
    int from = 0; // the type received
    int to = 0;   // the type handed over
    int count = 0;
};

// A ring in the order the apartments pass on: the client of edges[i] hands over what the
// client of edges[i+1] receives, the last what the first receives. Edges are indices into
// the moves split.
struct TypeRing {
    int size = 0; // 2 or 3
    int types[3] = {0, 0, 0}; // the type each edge's client receives
    int edges[3] = {0, 0, 0};
};

// Each kind of move once, over types numbered from 0 to `typeCount`. Nothing when no split
// into rings of at most `ringClients` is found; the search is seeded, so the same moves
// always give the same answer. `stop` is looked at every few thousand steps of the search.
std::optional<std::vector<TypeRing>> splitIntoRings(int typeCount, const std::vector<TypeMoves>& moves,
                                                    int ringClients, const PlanStop& stop = PlanStop::never());

} // namespace fund::chains
