#pragma once

// Preparing a database for the fund: the schema, its tables with their keys, and the role
// the operators' logins are given, which may read and write the records but not change the
// tables. Run by the database's owner (housingfund-server setup).

#include "platform/driver/FileDeclaration.h"
#include "platform/driver/ServerAddress.h"

#include <span>
#include <string>

namespace fund::driver {

// Creates what is missing of the schema, the tables of `files` and, unless `role` is
// empty, the role (NOLOGIN) with its rights. "" when done, else what went wrong.
std::string setUpServer(const ServerAddress& address, std::span<const FileDeclaration* const> files,
                        const std::string& role);

// Removes the schema with everything in it (the tests' throwaway schemas).
std::string dropServerSchema(const ServerAddress& address);

} // namespace fund::driver
