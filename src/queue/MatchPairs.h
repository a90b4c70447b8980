#pragma once

#include "queue/MatchingRun.h"

#include <cstddef>

namespace fund::store {
class ThreadState;
}

namespace fund::queue {

// The run behind "Подбор пар клиентов". In queue order, every waiting client whose wanted
// rooms, floor and district are filled in receives every handed-over apartment still free
// that has them; each such match is added to Podbor and flagged in Base, all in one
// transaction. Works on the caller's per-thread state with Base and Podbor open.
// 0 done, 1 failed: a message has been shown and the files are as before.
int MatchPairs(store::ThreadState& state);
// The same, telling how many pairs it added (0 on failure) and how many records it left
// out for values their layout cannot hold.
int MatchPairs(store::ThreadState& state, MatchCounts& counts);

} // namespace fund::queue
