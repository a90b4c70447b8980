#include "platform/driver/FaultInjection.h"

#include "platform/driver/ConnectionImpl.h"

#include <algorithm>

namespace fund::driver {

void injectFault(Connection& connection, Operation operation, int nth, int code) {
    connection.impl().fault = Connection::Impl::Fault{operation, std::max(nth, 1), code};
}

void clearFaults(Connection& connection) {
    connection.impl().fault.reset();
}

} // namespace fund::driver
