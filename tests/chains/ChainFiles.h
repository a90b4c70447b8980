#pragma once

// A small queue on real data files for the run and window tests: a chain of three from a
// new apartment (clients 1 -> 2 -> 3), a ring of two (4, 5), and client 6 whom nothing fits.

namespace fund::store {
class ThreadState;
}

namespace fund::testing {

// `state` must have Base and Novoe open.
void addChainQueue(store::ThreadState& state);
// Client `num` now wants another floor.
void moveWish(store::ThreadState& state, int num);

} // namespace fund::testing
