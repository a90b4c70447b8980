#pragma once

// A test hook: makes the n-th call of one operation on a connection fail with a chosen
// error, so the callers' failure paths can be shown on real files.

#include <cstdint>

namespace fund::driver {

class Connection;

enum class Operation {
    Open,
    Next,
    Previous,
    Get,
    Reget,
    Add,
    Rewrite,
    Erase,
    BeginTransaction,
    Commit,
    Number
};

// Fails the `nth` (1-based) call of `operation` from now on this connection with `code`, and the
// `times` - 1 calls after it (90 carries driver code 10, "disk I/O error (injected)"). One fault at
// a time per connection.
void injectFault(Connection& connection, Operation operation, int nth, int code, int times = 1);
void clearFaults(Connection& connection);

} // namespace fund::driver
