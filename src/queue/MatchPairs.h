#pragma once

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
// The same, setting `added` to the number of pairs added (0 on failure).
int MatchPairs(store::ThreadState& state, std::size_t& added);

} // namespace fund::queue
