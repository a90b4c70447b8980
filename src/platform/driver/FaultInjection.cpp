/*
 * Sets or clears the single test fault of a connection, on its SQLite side or its server side.
 */
#include "platform/driver/FaultInjection.h"

#include "platform/driver/ConnectionImpl.h"
#include "platform/driver/ServerConnection.h"

#include <algorithm>

namespace fund::driver {

// Replaces a fault still waiting; an nth or times below 1 counts as 1.
void injectFault(Connection& connection, Operation operation, int nth, int code, int times) {
    if (connection.onServer()) {
        connection.server().fault =
            ServerConnection::Fault{operation, std::max(nth, 1), code, std::max(times, 1)};
        return;
    }
    connection.impl().fault = Connection::Impl::Fault{operation, std::max(nth, 1), code, std::max(times, 1)};
}

void clearFaults(Connection& connection) {
    if (connection.onServer()) {
        connection.server().fault.reset();
        return;
    }
    connection.impl().fault.reset();
}

} // namespace fund::driver
