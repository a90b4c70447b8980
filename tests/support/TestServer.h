#pragma once

// The same tests on the database server: under FUND_TEST_BACKEND=server every test's working
// directory gets a fund.ini naming a schema of its own on the server FUND_TEST_DATABASE
// (scripts/with-test-server.sh starts one), and the schema goes with the directory.

#include <filesystem>
#include <string>

namespace fund::testing {

bool testsOnServer();
// Nothing on the SQLite files; throws when the server cannot be prepared.
void useTestServer(const std::filesystem::path& directory);
void dropTestServer(const std::filesystem::path& directory);
// SQL straight to the directory's schema on the test server, behind the program's back as an
// administrator's tool would run it (the schema first on the search path): the last
// statement's rows, their columns joined by "|", each row ended by ";". Throws when the
// server refuses it.
std::string serverSql(const std::filesystem::path& directory, const std::string& sql);

} // namespace fund::testing
