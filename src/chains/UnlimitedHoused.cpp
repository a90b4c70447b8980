#include "chains/ChainKinds.h"
#include "chains/ChainPlanner.h"
#include "chains/Circulation.h"

#include <lemon/capacity_scaling.h>

namespace fund::chains {

// Every client who receives an apartment is housed at a cost of -1.
int UnlimitedHoused(const PlanInput& input, const PlanStop& stop) {
    stop.check();
    const ChainKinds k = ChainKinds::group(input);
    Circulation circulation(k);
    for (const Kind& kind : k.kinds) {
        circulation.addClients(kind, static_cast<Circulation::Cost>(kind.members.size()), -1);
    }
    // Capacity scaling rather than the network simplex: at 99,999 clients it takes about half
    // the simplex's time, and its time grows less than tenfold per tenfold of the queue where
    // the simplex's grew about fifteenfold.
    using Flow = lemon::CapacityScaling<Circulation::Graph, Circulation::Cost, Circulation::Cost>;
    Flow flow(circulation.graph);
    flow.upperMap(circulation.capacity).costMap(circulation.cost);
    if (flow.run() != Flow::OPTIMAL) {
        throw PlanningFailed("решатель не справился с задачей плана без ограничений.");
    }
    stop.check();
    return static_cast<int>(-flow.totalCost());
}

} // namespace fund::chains
