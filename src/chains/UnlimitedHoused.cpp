#include "chains/ChainKinds.h"
#include "chains/ChainPlanner.h"

#include <lemon/smart_graph.h>
#include <lemon/capacity_scaling.h>

namespace fund::chains {

// Apartments flow from node to node: a free new apartment from the source through its
// type, a handed-over one from the type where it is handed in to the type where it is
// taken out, and every client who receives one is an arc of cost -1. Each handed-over
// type has an "in" node (apartments handed over) and an "out" node (taken or left to the
// fund), so that a lone client who hands over what they want is housed only on the way of
// another apartment of that type, never by their own.
int UnlimitedHoused(const PlanInput& input) {
    const ChainKinds k = ChainKinds::group(input);
    using Graph = lemon::SmartDigraph;
    Graph graph;
    Graph::ArcMap<long long> capacity(graph);
    Graph::ArcMap<long long> cost(graph);
    long long everyone = 1;
    for (const Kind& kind : k.kinds) {
        everyone += static_cast<long long>(kind.members.size());
    }
    auto arc = [&](Graph::Node from, Graph::Node to, long long cap, long long c) {
        const Graph::Arc a = graph.addArc(from, to);
        capacity[a] = cap;
        cost[a] = c;
    };
    const Graph::Node source = graph.addNode();
    const Graph::Node sink = graph.addNode();
    arc(sink, source, everyone, 0);
    std::vector<Graph::Node> handedIn;
    std::vector<Graph::Node> takenOut;
    std::vector<Graph::Node> fresh;
    for (std::size_t t = 0; t < k.types.size(); ++t) {
        handedIn.push_back(graph.addNode());
        takenOut.push_back(graph.addNode());
        fresh.push_back(graph.addNode());
        arc(handedIn[t], takenOut[t], everyone, 0);
        arc(takenOut[t], sink, everyone, 0); // left to the fund
        arc(source, fresh[t], k.freeCount[t], 0);
    }
    for (const Kind& kind : k.kinds) {
        const auto wish = static_cast<std::size_t>(kind.wish);
        const auto count = static_cast<long long>(kind.members.size());
        const Graph::Node to = kind.handed == NoType ? sink : handedIn[static_cast<std::size_t>(kind.handed)];
        if (kind.newHousing) {
            arc(fresh[wish], to, count, -1);
        } else if (kind.handed != kind.wish) {
            arc(takenOut[wish], to, count, -1);
        } else if (count == 1) {
            arc(handedIn[wish], takenOut[wish], 1, -1); // only passing another's apartment on
        } else {
            arc(takenOut[wish], handedIn[wish], count, -1); // they can swap among themselves
        }
    }
    // Capacity scaling rather than the network simplex: at 99,999 clients it takes about half
    // the simplex's time, and its time grows less than tenfold per tenfold of the queue where
    // the simplex's grew about fifteenfold.
    using Flow = lemon::CapacityScaling<Graph, long long, long long>;
    Flow flow(graph);
    flow.upperMap(capacity).costMap(cost);
    if (flow.run() != Flow::OPTIMAL) {
        throw PlanningFailed("the circulation has no optimum");
    }
    return static_cast<int>(-flow.totalCost());
}

} // namespace fund::chains
