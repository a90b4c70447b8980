#pragma once

// The plan without limits as a circulation of apartments over the apartment types: a free
// new apartment flows from the source through its type, a handed-over one from the type
// where it is handed in to the type where it is taken out, and every client who receives
// one is an arc. Each type has an "in" node (apartments handed over) and an "out" node
// (taken or left to the fund), so that a lone client who hands over what they want is
// housed only on the way of another apartment of that type, never by their own.

#include "chains/ChainKinds.h"

#include <lemon/smart_graph.h>

#include <vector>

namespace fund::chains {

class Circulation {
public:
    using Graph = lemon::SmartDigraph;
    using Cost = long long;

    explicit Circulation(const ChainKinds& k);

    // An arc for `count` clients of `kind`, each housed at `cost`.
    Graph::Arc addClients(const Kind& kind, Cost count, Cost cost);

    Graph graph;
    Graph::ArcMap<Cost> capacity{graph};
    Graph::ArcMap<Cost> cost{graph};

private:
    Graph::Arc arc(Graph::Node from, Graph::Node to, Cost cap, Cost c);

    Cost m_everyone = 1;
    Graph::Node m_sink;
    std::vector<Graph::Node> m_handedIn;
    std::vector<Graph::Node> m_takenOut;
    std::vector<Graph::Node> m_fresh;
};

} // namespace fund::chains
