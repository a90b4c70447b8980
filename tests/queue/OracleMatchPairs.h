#pragma once

namespace fund::store {
class ThreadState;
}

namespace fund::testing {

// The pair matching run literally as the fund's procedure describes it, step by step
// (each waiting client reads the whole queue for partners, then reads it again to find
// its place), with the same corrections as the real run: nobody is paired with itself,
// only clients with a complete wish are served, the contract number is copied as text,
// pair numbers pass over the taken ones, and everything is one transaction.
// Quadratic; only for comparison. 0 done, 1 failed (no message).
int OracleMatchPairs(store::ThreadState& state);

} // namespace fund::testing
