/*
 * Builds the schema for the data files on a PostgreSQL server, or drops it again. Setup runs as
 * one transaction on one connection: schema and shared objects first, then a table for each
 * declaration that has none, then the role's grants, then COMMIT, so a failure on the way leaves
 * the database as it was. Both entry points check the address before connecting and return an
 * empty string on success, the problem's text otherwise.
 */
#include "platform/driver/ServerSetup.h"

#include "platform/driver/Schema.h"
#include "platform/driver/ServerConnection.h"
#include "platform/driver/ServerSchema.h"

#include <libpq-fe.h>

namespace fund::driver {
namespace {

std::string problemOf(const ServerConnection& connection) {
    return connection.error.driverText.empty() ? connection.error.text : connection.error.driverText;
}

// The failure's text, the transaction rolled back.
std::string rolledBack(ServerConnection& connection) {
    std::string problem = problemOf(connection);
    connection.exec("ROLLBACK");
    return problem;
}

// False also when the query itself fails, so false alone does not prove that the table is missing.
bool tableExists(ServerConnection& connection, const std::string& schema, const std::string& table) {
    const std::string names[] = {schema, table};
    ServerResult found =
        connection.run("SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = $1 AND tablename = $2", names);
    return found && PQntuples(found.get()) > 0;
}

} // namespace

std::string setUpServer(const ServerAddress& address, std::span<const FileDeclaration* const> files,
                        const std::string& role) {
    if (std::string problem = checkServerAddress(address); !problem.empty()) {
        return problem;
    }
    // The role ends up as an identifier in the GRANT text, where no parameter can stand: fund_ops
    // passes, fund-ops is refused before any connection is made.
    if (!role.empty() && !Schema::isPlainName(role)) {
        return "the role name \"" + role + "\" is not a plain name (letters, digits, _)";
    }
    ServerConnection connection({}, address);
    if (!connection.connected()) {
        return problemOf(connection);
    }
    const std::string schema = Schema::quote(address.schema);
    // The BEGIN stays open across the later exec and run calls until the COMMIT at the end; every
    // early return in between has to roll back.
    std::string sql = "BEGIN; CREATE SCHEMA IF NOT EXISTS " + schema;
    for (const std::string& step : ServerSchema::schemaObjectsSql(address.schema)) {
        sql += "; " + step;
    }
    if (!connection.exec(sql)) {
        connection.exec("ROLLBACK");
        return problemOf(connection);
    }
    for (const FileDeclaration* declaration : files) {
        const Schema layout(*declaration);
        if (!layout.valid()) {
            connection.exec("ROLLBACK");
            return declaration->label + ": " + layout.problem();
        }
        // An existing table is skipped by name alone, its columns not compared, so running setup
        // again adds new files but does not alter old tables.
        if (tableExists(connection, address.schema, declaration->label)) {
            continue;
        }
        std::string create;
        for (const std::string& step : ServerSchema(layout, address.schema).createSql()) {
            create += (create.empty() ? "" : "; ") + step;
        }
        if (!connection.exec(create)) {
            return rolledBack(connection);
        }
    }
    // Must follow the loop: ALL TABLES and ALL SEQUENCES cover only what exists when the GRANT
    // runs.
    if (!role.empty()) {
        const std::string r = Schema::quote(role);
        const std::string names[] = {role};
        ServerResult found = connection.run("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", names);
        if (!found) {
            return rolledBack(connection);
        }
        // CREATE ROLE has no IF NOT EXISTS, and roles belong to the whole server, so one may
        // already exist from another database.
        std::string grants = PQntuples(found.get()) == 0 ? "CREATE ROLE " + r + " NOLOGIN; " : "";
        // records yes, structure no: the tables stay the owner's
        grants += "GRANT USAGE ON SCHEMA " + schema + " TO " + r +
                  "; GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA " + schema + " TO " + r +
                  "; GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA " + schema + " TO " + r +
                  "; REVOKE CREATE ON SCHEMA " + schema + " FROM PUBLIC";
        if (!connection.exec(grants)) {
            return rolledBack(connection);
        }
    }
    if (!connection.exec("COMMIT")) {
        return problemOf(connection);
    }
    return {};
}

std::string dropServerSchema(const ServerAddress& address) {
    if (std::string problem = checkServerAddress(address); !problem.empty()) {
        return problem;
    }
    ServerConnection connection({}, address);
    // A schema that is not there counts as success; a role made by setup remains, being outside
    // the schema.
    if (!connection.connected() ||
        !connection.exec("DROP SCHEMA IF EXISTS " + Schema::quote(address.schema) + " CASCADE")) {
        return problemOf(connection);
    }
    return {};
}

} // namespace fund::driver
