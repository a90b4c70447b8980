#pragma once

// Who and where: the names the change log records for every change.

#include <string>

namespace fund::platform {

// The workstation's host name (UTF-8); "?" when the system does not tell.
std::string hostName();
// The desktop user's login name (UTF-8); "?" when the system does not tell.
std::string userName();

struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime localNow();

} // namespace fund::platform
