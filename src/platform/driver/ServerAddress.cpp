#include "platform/driver/ServerAddress.h"

#include "platform/driver/Schema.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <mutex>
#include <sstream>

namespace fund::driver {
namespace {

std::mutex overrideMutex;
std::optional<ServerAddress> overridden;

std::string trimmed(std::string s) {
    const auto notSpace = [](unsigned char c) { return std::isspace(c) == 0; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// postgresql://user:secret@host/... or ...?password=... or password=... (key=value form)
bool holdsPassword(const std::string& url) {
    const std::string text = lower(url);
    if (text.find("password=") != std::string::npos) {
        return true;
    }
    const std::size_t scheme = text.find("://");
    if (scheme == std::string::npos) {
        return false;
    }
    const std::size_t start = scheme + 3;
    const std::size_t at = text.find('@', start);
    const std::size_t slash = text.find('/', start);
    if (at == std::string::npos || (slash != std::string::npos && slash < at)) {
        return false;
    }
    return text.substr(start, at - start).find(':') != std::string::npos;
}

} // namespace

std::string checkServerAddress(const ServerAddress& address) {
    if (address.url.empty()) {
        return "no database URL is given";
    }
    if (holdsPassword(address.url)) {
        return "the database URL holds a password: keep it in ~/.pgpass instead";
    }
    if (!Schema::isPlainName(address.schema)) {
        return "the schema name \"" + address.schema + "\" is not a plain name (letters, digits, _)";
    }
    return {};
}

std::optional<ServerAddress> serverFor(const std::filesystem::path& directory) {
    {
        const std::lock_guard lock(overrideMutex);
        if (overridden) {
            return overridden;
        }
    }
    std::ifstream in(directory / settingsFileName);
    if (!in) {
        return std::nullopt;
    }
    ServerAddress address;
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') {
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string key = lower(trimmed(line.substr(0, eq)));
        const std::string value = trimmed(line.substr(eq + 1));
        if (key == "database") {
            address.url = value;
            any = true;
        } else if (key == "schema") {
            address.schema = value;
        }
    }
    if (!any) {
        return std::nullopt; // a settings file about other things: the files of the directory
    }
    address.problem = checkServerAddress(address);
    if (!address.problem.empty()) {
        address.problem = (directory / settingsFileName).string() + ": " + address.problem;
    }
    return address;
}

void setServerOverride(std::optional<ServerAddress> address) {
    const std::lock_guard lock(overrideMutex);
    if (address) {
        address->problem = checkServerAddress(*address);
    }
    overridden = std::move(address);
}

std::string settingsText(const ServerAddress& address) {
    std::ostringstream out;
    out << "# The data of this working directory are on a PostgreSQL server; the password is in ~/.pgpass.\n"
        << "database = " << address.url << "\n"
        << "schema = " << address.schema << "\n";
    return out.str();
}

} // namespace fund::driver
