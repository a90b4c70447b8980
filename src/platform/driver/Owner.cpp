#include "platform/driver/Owner.h"

#include <fstream>
#include <sstream>
#include <vector>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace fund::driver {
namespace {

#if defined(__linux__)
std::string hostName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        return "?";
    }
    return name;
}

// The start time in clock ticks after boot (field 22 of /proc/<pid>/stat), empty when the
// process does not exist. With the id it names one process, since ids are used again.
std::string startTime(const std::string& pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return {};
    }
    // the command name in parentheses may hold blanks: count the fields after its end
    const std::size_t end = line.rfind(')');
    if (end == std::string::npos) {
        return {};
    }
    std::istringstream rest(line.substr(end + 1));
    std::string field;
    for (int n = 3; n <= 22 && rest >> field; ++n) {
        if (n == 22) {
            return field;
        }
    }
    return {};
}
#endif

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t slash = text.find('/', from);
        parts.emplace_back(
            text.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from));
        if (slash == std::string_view::npos) {
            return parts;
        }
        from = slash + 1;
    }
}

} // namespace

const std::string& ownerOfThisProcess() {
#if defined(__linux__)
    static const std::string owner = [] {
        const std::string pid = std::to_string(getpid());
        return hostName() + "/" + pid + "/" + startTime(pid);
    }();
#else
    static const std::string owner = "?";
#endif
    return owner;
}

bool ownerHasEnded(std::string_view owner) {
#if defined(__linux__)
    const std::vector<std::string> parts = split(owner);
    if (parts.size() != 3 || parts[0] != hostName() || parts[1].empty() ||
        parts[1].find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    return startTime(parts[1]) != parts[2];
#else
    (void)owner;
    return false;
#endif
}

} // namespace fund::driver
