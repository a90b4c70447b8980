#pragma once

#include "queue/MatchingRun.h"

#include <cstddef>

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

// The run behind "Подбор нового жилья". Every client of the queue who wants new housing
// only is offered, as Variant records, the buildings with a free apartment of the wanted
// room count on the wanted floor in the wanted district, in record order, leaving out the
// variants the client already holds; all in one transaction. Works on the caller's
// per-thread state with Base open; opens Novoe and Variant for its duration if needed.
// 0 done, 1 failed: a message has been shown and the files are as before.
int MatchNewHousing(store::ThreadState& state);
// The same, telling how many variants it added (0 on failure) and how many records it left
// out for values their layout cannot hold.
int MatchNewHousing(store::ThreadState& state, MatchCounts& counts);

} // namespace fund::queue
