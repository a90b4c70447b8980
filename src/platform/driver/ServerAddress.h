#pragma once

// Where a working directory's data live: the SQLite files in the directory (the default), or
// a schema of a PostgreSQL database named by a settings file in the directory,
//
//     fund.ini:   database = postgresql://server.office/fund?sslmode=require
//                 schema = fund
//
// or for the whole program by `--database URL` (and `--schema NAME`). The password never
// comes from here: libpq reads it from ~/.pgpass or its environment (PGPASSWORD...).

#include <filesystem>
#include <optional>
#include <string>

namespace fund::driver {

inline constexpr const char* settingsFileName = "fund.ini";
inline constexpr const char* defaultSchema = "fund";

struct ServerAddress {
    std::string url; // a libpq connection URL or key=value string
    std::string schema = defaultSchema;
    // Not empty when the settings cannot be used: every call then fails with this text.
    std::string problem;
};

// The server for `directory`, or nothing for the SQLite files there.
std::optional<ServerAddress> serverFor(const std::filesystem::path& directory);

// `--database URL` / `--schema NAME`: every directory's data on that server (empty url: none).
void setServerOverride(std::optional<ServerAddress> address);

// The reason a URL or schema cannot be used ("" when fine): a password written in it, a
// schema that is not a plain name.
std::string checkServerAddress(const ServerAddress& address);

// The settings text of fund.ini for an address (written by the copy command and the tests).
std::string settingsText(const ServerAddress& address);

} // namespace fund::driver
