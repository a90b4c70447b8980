/*
 * Builds the graph's fixed part from the apartment types, after which addClients adds an arc per
 * group of clients. Capacities and costs are filled in as arcs are made, for a solver to read.
 */
#include "chains/Circulation.h"

namespace fund::chains {

Circulation::Circulation(const ChainKinds& k) {
    for (const Kind& kind : k.kinds) {
        // Starting from 1, this exceeds the number of clients, so arcs with this capacity never
        // limit the flow: kinds of 3 and 4 members give 8.
        m_everyone += static_cast<Cost>(kind.members.size());
    }
    const Graph::Node source = graph.addNode();
    m_sink = graph.addNode();
    arc(m_sink, source, m_everyone, 0);
    for (std::size_t t = 0; t < k.types.size(); ++t) {
        m_handedIn.push_back(graph.addNode());
        m_takenOut.push_back(graph.addNode());
        m_fresh.push_back(graph.addNode());
        arc(m_handedIn[t], m_takenOut[t], m_everyone, 0);
        arc(m_takenOut[t], m_sink, m_everyone, 0); // left to the fund
        arc(source, m_fresh[t], k.freeCount[t], 0);
    }
}

Circulation::Graph::Arc Circulation::arc(Graph::Node from, Graph::Node to, Cost cap, Cost c) {
    const Graph::Arc a = graph.addArc(from, to);
    capacity[a] = cap;
    cost[a] = c;
    return a;
}

// The arc starts where the wanted apartment comes from and ends where the client's own goes, or at
// the sink without one.
Circulation::Graph::Arc Circulation::addClients(const Kind& kind, Cost count, Cost c) {
    const auto wish = static_cast<std::size_t>(kind.wish);
    const Graph::Node to = kind.handed == NoType ? m_sink : m_handedIn[static_cast<std::size_t>(kind.handed)];
    if (kind.newHousing) {
        return arc(m_fresh[wish], to, count, c);
    }
    if (kind.handed != kind.wish) {
        return arc(m_takenOut[wish], to, count, c);
    }
    if (kind.members.size() == 1) {
        return arc(m_handedIn[wish], m_takenOut[wish], count, c); // only passing another's apartment on
    }
    return arc(m_takenOut[wish], m_handedIn[wish], count, c); // they can swap among themselves
}

} // namespace fund::chains
