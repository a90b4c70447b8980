#pragma once

// SQL on a data file straight through SQLite, as a foreign tool or a damaged copy would use it;
// on the test server (rawSql, rawRows) on the file's table in the directory's schema, for SQL
// both understand (identifiers in double quotes).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fund::driver::testing {

// Runs the statements; the test fails when SQLite refuses them.
void rawSql(const std::filesystem::path& file, const std::string& sql);
// Every row of the query, its columns joined by "|" (NULL as "NULL"), each row ended by ";".
std::string rawRows(const std::filesystem::path& file, const std::string& sql);
// The first column of every row of the query, a whole number.
std::vector<std::int64_t> rawNumbers(const std::filesystem::path& file, const std::string& sql);
// The first row of the query, its columns joined by "|"; empty when there is none.
std::string rawValue(const std::filesystem::path& file, const std::string& sql);

} // namespace fund::driver::testing
