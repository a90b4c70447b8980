/*
 * Arms or clears the connection's single fault slot, raising nth and times below 1 to 1; a second
 * injection replaces the first.
 */
#include "platform/driver/FaultInjection.h"

#include "platform/driver/ConnectionImpl.h"

#include <algorithm>

namespace fund::driver {

void injectFault(Connection& connection, Operation operation, int nth, int code, int times) {
    connection.impl().fault = Connection::Impl::Fault{operation, std::max(nth, 1), code, std::max(times, 1)};
}

void clearFaults(Connection& connection) {
    connection.impl().fault.reset();
}

} // namespace fund::driver
