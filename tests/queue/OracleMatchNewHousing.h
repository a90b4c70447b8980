#pragma once

namespace fund::store {
class ThreadState;
}

namespace fund::testing {

// The new-housing run literally, step by step: for each client who wants new housing only,
// every building in record order, then the queue again up to that client. Like the real
// run it leaves out variants the client already holds and works in one transaction.
// Only for comparison. 0 done, 1 failed (no message).
int OracleMatchNewHousing(store::ThreadState& state);

} // namespace fund::testing
