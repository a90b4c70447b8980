#pragma once

// The pair list's deletion: store/PairDeletion's rule in a transaction of its own, with the
// message of a failure shown.

namespace fund::store {
class ThreadState;
}

namespace fund::results {

// The pair in the Podbor buffer (the one last read), with Podbor open; Base is opened for
// the call if this thread does not have it open. Only the clients whose flags change are
// rewritten. 0 done; 1 failed: a message has been shown, the files are as they were and the
// pair is the current record again, so a retry can follow.
int DeletePair(store::ThreadState& state);

} // namespace fund::results
