/*
 * Gives each test directory a schema whose name is computed from the directory's own name, so
 * setup, dropping and querying reach the same schema without shared state. The environment is read
 * anew on each call. Without the server backend, setup and dropping do nothing, while serverSql()
 * connects regardless of that switch.
 */
#include "TestServer.h"

#include "platform/driver/ServerAddress.h"
#include "platform/driver/Schema.h"
#include "platform/driver/ServerSetup.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <libpq-fe.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace fund::testing {
namespace {

driver::ServerAddress addressFor(const std::filesystem::path& directory) {
    const char* url = std::getenv("FUND_TEST_DATABASE");
    if (url == nullptr || *url == '\0') {
        throw std::runtime_error("FUND_TEST_BACKEND=server needs FUND_TEST_DATABASE: run the tests through "
                                 "scripts/with-test-server.sh");
    }
    // A directory ending in "fund-test-aB3xYz" gives "t_fund_test_ab3xyz": letters are lowered and
    // the hyphens become underscores.
    std::string schema = "t_" + directory.filename().string();
    for (char& c : schema) {
        // The cast matters because isalnum is undefined for negative char values.
        c = std::isalnum(static_cast<unsigned char>(c)) != 0
                ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                : '_';
    }
    driver::ServerAddress address;
    address.url = url;
    address.schema = schema;
    return address;
}

} // namespace

bool testsOnServer() {
    const char* backend = std::getenv("FUND_TEST_BACKEND");
    return backend != nullptr && std::string(backend) == "server";
}

void useTestServer(const std::filesystem::path& directory) {
    if (!testsOnServer()) {
        return;
    }
    const driver::ServerAddress address = addressFor(directory);
    if (const std::string problem = driver::setUpServer(address, {}, {}); !problem.empty()) {
        throw std::runtime_error("cannot prepare the test schema: " + problem);
    }
    // Written only after setup succeeds; the temporary stream closes at the end of the statement,
    // so the file is on hand when the caller goes on.
    std::ofstream(directory / driver::settingsFileName) << driver::settingsText(address);
}

void dropTestServer(const std::filesystem::path& directory) {
    if (testsOnServer()) {
        driver::dropServerSchema(addressFor(directory));
    }
}

std::string serverSql(const std::filesystem::path& directory, const std::string& sql) {
    const driver::ServerAddress address = addressFor(directory);
    const std::unique_ptr<PGconn, void (*)(PGconn*)> conn(PQconnectdb(address.url.c_str()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) {
        throw std::runtime_error(PQerrorMessage(conn.get()));
    }
    // Both parts go in one PQexec call, which returns the last statement's result, so the SET's
    // own result shows only when no statement follows it.
    const std::string text = "SET search_path TO " + driver::Schema::quote(address.schema) + "; " + sql;
    const std::unique_ptr<PGresult, void (*)(PGresult*)> result(PQexec(conn.get(), text.c_str()), PQclear);
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        throw std::runtime_error(PQresultErrorMessage(result.get()));
    }
    std::string out;
    for (int r = 0; r < PQntuples(result.get()); ++r) {
        for (int c = 0; c < PQnfields(result.get()); ++c) {
            // Rows (1, null) and (2, a) come out as "1|NULL;2|a;"; a text value "NULL" looks the
            // same as a null.
            out += (c > 0 ? "|" : "") +
                   std::string(PQgetisnull(result.get(), r, c) != 0 ? "NULL" : PQgetvalue(result.get(), r, c));
        }
        out += ";";
    }
    return out;
}

} // namespace fund::testing
