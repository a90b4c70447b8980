#pragma once

// The same tests on the database server: under FUND_TEST_BACKEND=server every test's working
// directory gets a fund.ini naming a schema of its own on the server FUND_TEST_DATABASE
// (scripts/with-test-server.sh starts one), and the schema goes with the directory.

#include <filesystem>

namespace fund::testing {

bool testsOnServer();
// Nothing on the SQLite files; throws when the server cannot be prepared.
void useTestServer(const std::filesystem::path& directory);
void dropTestServer(const std::filesystem::path& directory);

} // namespace fund::testing
