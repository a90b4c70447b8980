/*
 * Does the two matching runs through libpq on a connection the caller owns. Each run clears old
 * prepared statements, opens a transaction, reads whole results into memory, matches there and
 * sends the writes one by one through a prepared statement. Session turns a result of the wrong
 * kind into null or false and remembers the failure, which is looked at before COMMIT. Values
 * travel as text, and numbers are parsed only where the matching has to compare or test them.
 * After a failure inside the transaction the run sends ROLLBACK, so that the caller gets the
 * connection back outside it.
 */
#include "ServerRawMatching.h"

#include "RawHandOut.h"

#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fund::bench {
namespace {

using namespace raw;

// The queue order and who is in it, as the server's tables declare the queue key.
constexpr const char* queueCondition =
    "\"_held\" = '' AND (\"KREDIT\" <> 0 OR \"SKREDIT\" <> 0 OR \"DATA\" <> 0 OR \"SOCIAL\" <> 0 OR \"SD\" <> 0)";
// The larger SD comes first because its sign is turned, and _id settles ties, so that equal
// clients do not change places from run to run.
constexpr const char* queueOrder = " ORDER BY \"KREDIT\", \"SKREDIT\", \"DATA\", \"SOCIAL\", (-\"SD\"), \"_id\"";

// Lets unique_ptr free a result with PQclear, which also accepts null, on each way out of a
// function.
struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Borrows the connection and never closes it. A failure sets m_ok to false for the rest of the
// run.
class Session {
public:
    Session(PGconn* connection, const std::string& schema) : m_conn(connection), m_schema(schema) {}

    // The quotes keep the letter case, since PostgreSQL folds unquoted names to lower case and
    // Base would be looked up as base.
    std::string table(const char* label) const { return "\"" + m_schema + "\".\"" + label + "\""; }
    bool ok() const { return m_ok; }
    bool exec(const char* sql) { return check(Result(PQexec(m_conn, sql)), PGRES_COMMAND_OK) != nullptr; }
    Result rows(const std::string& sql) { return check(Result(PQexec(m_conn, sql.c_str())), PGRES_TUPLES_OK); }
    // Prepares `sql` under `name`; then run() with text parameters.
    bool prepare(const char* name, const std::string& sql) {
        // With no parameter types given, the server infers them from the columns the parameters
        // are used with.
        return check(Result(PQprepare(m_conn, name, sql.c_str(), 0, nullptr)), PGRES_COMMAND_OK) != nullptr;
    }
    bool run(const char* name, const std::vector<const char*>& values) {
        // Without lengths and formats each value is taken as NUL-terminated text. The call waits
        // for the server, so the pointers need to live only until it returns.
        return check(Result(PQexecPrepared(m_conn, name, static_cast<int>(values.size()), values.data(), nullptr,
                                           nullptr, 0)),
                     PGRES_COMMAND_OK) != nullptr;
    }
    // Gives the prepared names up again, so that the next run can prepare them.
    void deallocate() { PQclear(PQexec(m_conn, "DEALLOCATE ALL")); }

private:
    // Owns the result, so one of the wrong kind is freed here and the caller sees null. A null
    // from libpq itself counts as a fatal error and ends the same way.
    Result check(Result result, ExecStatusType expected) {
        if (PQresultStatus(result.get()) != expected) {
            std::fprintf(stderr, "raw server matching: %s\n", PQerrorMessage(m_conn));
            m_ok = false;
            return nullptr;
        }
        return result;
    }

    PGconn* m_conn;
    std::string m_schema;
    bool m_ok = true;
};

// Parsing stops at the first character that is not a digit, and an empty value, which is also how
// libpq shows NULL, gives 0.
std::int64_t integer(const PGresult* result, int row, int column) {
    return std::strtoll(PQgetvalue(result, row, column), nullptr, 10);
}

std::string text(const PGresult* result, int row, int column) {
    return {PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column))};
}

// --- pairs

// A client as the server gave it: every copied value in its text form, which goes back as it came.
struct Client {
    // The same _id twice: as text for the WHERE of the update, as a number below for sorting,
    // because as text "10" would come before "9".
    std::string identity;
    std::int64_t id = 0;
    std::array<std::string, copied.size()> values;
    std::int64_t ind = 0;
    std::int64_t sdind = 0;
    std::int64_t now = 0;
    bool served = false;
    bool given = false;

    // Parses on each call and leaves the stored text alone, so that addPairs can send back exactly
    // what was read.
    std::int64_t number(int column) const {
        return std::strtoll(values[static_cast<std::size_t>(column)].c_str(), nullptr, 10);
    }
    const std::string& text(int column) const { return values[static_cast<std::size_t>(column)]; }
};

std::vector<Client> readQueue(Session& db) {
    std::string sql = "SELECT \"_id\", \"IND\", \"SDIND\", \"NOW\"";
    for (const char* column : copied) {
        sql += std::string(", \"") + column + "\"";
    }
    const Result read = db.rows(sql + " FROM " + db.table("Base") + " WHERE " + queueCondition + queueOrder);
    std::vector<Client> queue;
    // The empty queue is no sign of success; ok() is false by now and the caller tests it before
    // writing.
    if (read == nullptr) {
        return queue;
    }
    const PGresult* r = read.get();
    // The row count is known, so the vector is sized once. Row order becomes index order, which
    // handOut takes as rank and the pairs use to name their clients.
    queue.resize(static_cast<std::size_t>(PQntuples(r)));
    for (int row = 0; row < PQntuples(r); ++row) {
        Client& c = queue[static_cast<std::size_t>(row)];
        c.identity = text(r, row, 0);
        c.id = integer(r, row, 0);
        c.ind = integer(r, row, 1);
        c.sdind = integer(r, row, 2);
        c.now = integer(r, row, 3);
        for (std::size_t i = 0; i < copied.size(); ++i) {
            c.values[i] = text(r, row, static_cast<int>(i) + 4);
        }
    }
    return queue;
}

bool writeFlags(Session& db, const std::vector<Client>& queue) {
    std::vector<const Client*> changed;
    for (const Client& c : queue) {
        if (c.served || c.given) {
            changed.push_back(&c);
        }
    }
    // in record order the table's pages are met in order
    std::sort(changed.begin(), changed.end(), [](const Client* a, const Client* b) { return a->id < b->id; });
    if (!db.prepare("flags", "UPDATE " + db.table("Base") +
                                 " SET \"IND\" = $1, \"SDIND\" = $2, \"_rev\" = \"_rev\" + 1 WHERE \"_id\" = $3")) {
        return false;
    }
    for (const Client* c : changed) {
        // Both strings are named so that their memory lasts through run(), which gets bare
        // pointers. A mark gives 1 and a missing mark the old value, so IND 0 and SDIND 1 with
        // only served set become 1 and 1.
        const std::string ind = std::to_string(c->served ? 1 : c->ind);
        const std::string sdind = std::to_string(c->given ? 1 : c->sdind);
        if (!db.run("flags", {ind.c_str(), sdind.c_str(), c->identity.c_str()})) {
            return false;
        }
    }
    return true;
}

bool addPairs(Session& db, const std::vector<Client>& queue, const std::vector<Pair>& pairs) {
    std::string columns = "\"N\"";
    std::string values = "$1";
    int at = 2;
    for (const char* column : copied) {
        const std::string name = column;
        columns += ", \"" + name + "1\", \"" + name + "2\"";
        // $1 is the pair's number, so the first column takes $2 and $3 and the last of the 17
        // takes $34 and $35.
        values += ", $" + std::to_string(at) + ", $" + std::to_string(at + 1);
        at += 2;
    }
    if (!db.prepare("pair", "INSERT INTO " + db.table("Podbor") + " (" + columns + ", \"_rev\") VALUES (" + values +
                                ", 1)")) {
        return false;
    }
    // One array serves all pairs; every slot is set again before each run, so no pointer from the
    // pair before is used.
    std::vector<const char*> parameters(1 + 2 * copied.size());
    for (const Pair& pair : pairs) {
        const std::string number = std::to_string(pair.number);
        parameters[0] = number.c_str();
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // The array counts from 0 and the placeholders from 1: for KOLKOM (i = 8) slots 17 and
            // 18 fill $18 and $19, first the client who receives, then the one who hands over.
            parameters[2 * i + 1] = queue[pair.first].values[i].c_str();
            parameters[2 * i + 2] = queue[pair.second].values[i].c_str();
        }
        if (!db.run("pair", parameters)) {
            return false;
        }
    }
    return true;
}

// --- new housing

struct Building {
    std::string name;
    std::string address;
    std::string price;
};

// Numbers are compared as text, so stored records and new ones match only if the server prints
// equal numbers alike. The NUL between parts keeps client 1 with price 23 apart from client 12
// with price 3.
std::string variantKey(const std::string& client, const std::string& name, const std::string& address,
                       const std::string& price) {
    std::string key = client;
    for (const std::string* part : {&price, &name, &address}) {
        key.push_back('\0'); // stored texts hold no NUL
        key += *part;
    }
    return key;
}

} // namespace

int RawServerMatchPairs(PGconn* connection, const std::string& schema) {
    Session db(connection, schema);
    // Stands before BEGIN because its result is not looked at; within a transaction an error here
    // would block all that follows.
    db.deallocate();
    if (!db.exec("BEGIN")) {
        return 1;
    }
    std::vector<bool> taken(100000); // the numbers POD:N holds
    {
        const Result numbers = db.rows("SELECT \"N\" FROM " + db.table("Podbor") + " WHERE \"_held\" = '' AND \"N\" <> 0");
        // A failed read gives null, and the loop then does nothing.
        for (int row = 0; numbers != nullptr && row < PQntuples(numbers.get()); ++row) {
            const std::int64_t n = integer(numbers.get(), row, 0);
            if (n >= 1 && n < static_cast<std::int64_t>(taken.size())) {
                taken[static_cast<std::size_t>(n)] = true;
            }
        }
    }
    std::vector<Client> queue = readQueue(db);
    const std::vector<Pair> pairs = raw::handOut(queue, taken);
    // PostgreSQL answers COMMIT in a failed transaction with a rollback that still reports success
    // as a command. So ok() has to be asked before, or a failed read could pass for a finished
    // run.
    if (!db.ok() || !writeFlags(db, queue) || !addPairs(db, queue, pairs) || !db.exec("COMMIT")) {
        PQclear(PQexec(connection, "ROLLBACK"));
        return 1;
    }
    return 0;
}

// Every building that fits a client's wish gives a record, whatever other clients got, since the
// free apartments are not counted down.
int RawServerMatchNewHousing(PGconn* connection, const std::string& schema) {
    Session db(connection, schema);
    db.deallocate();
    if (!db.exec("BEGIN")) {
        return 1;
    }
    std::vector<Building> buildings;
    std::unordered_map<std::string, std::vector<std::size_t>> free;
    // The order by _id fixes the order in which a client's buildings are inserted; without it the
    // server may return rows in any order.
    if (const Result read = db.rows("SELECT \"NASVANIE\", \"ADRES\", \"CENAM2\", \"ETAG\", \"REGION\", \"KO1\", "
                                    "\"KO2\", \"KO3\", \"KO4\", \"KO5\" FROM " +
                                    db.table("Novoe") + " WHERE \"_held\" = '' ORDER BY \"_id\"")) {
        const PGresult* r = read.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int rooms = 1; rooms <= 5; ++rooms) {
                if (integer(r, row, 4 + rooms) != 0) {
                    // KO1 to KO5 are result columns 5 to 9, hence 4 + rooms. The index stored is
                    // the one the building takes when it is added after the loop.
                    free[housingKey(rooms, integer(r, row, 3), text(r, row, 4))].push_back(buildings.size());
                }
            }
            buildings.push_back({text(r, row, 0), text(r, row, 1), text(r, row, 2)});
        }
    }
    std::unordered_set<std::string> held;
    if (const Result read = db.rows("SELECT \"NUM\", \"NASVANIE\", \"ADRES\", \"CENAM2\" FROM " +
                                    db.table("Variant") + " WHERE \"_held\" = ''")) {
        const PGresult* r = read.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            held.insert(variantKey(text(r, row, 0), text(r, row, 1), text(r, row, 2), text(r, row, 3)));
        }
    }
    const Result clients = db.rows("SELECT \"NUM\", \"KOLKOM\", \"ETAG\", \"REGION\" FROM " + db.table("Base") +
                                   " WHERE " + queueCondition + " AND \"NOW\" = 1 AND \"KOLKOM\" BETWEEN 1 AND 5" +
                                   queueOrder);
    // An earlier failed read also ends here, since the server refuses further statements in a
    // failed transaction.
    if (clients == nullptr ||
        !db.prepare("variant", "INSERT INTO " + db.table("Variant") +
                                   " (\"NUM\", \"NASVANIE\", \"ADRES\", \"CENAM2\", \"_rev\") VALUES ($1, $2, $3, $4, 1)")) {
        PQclear(PQexec(connection, "ROLLBACK"));
        return 1;
    }
    const PGresult* r = clients.get();
    for (int row = 0; row < PQntuples(r); ++row) {
        const auto found = free.find(housingKey(integer(r, row, 1), integer(r, row, 2), text(r, row, 3)));
        if (found == free.end()) {
            continue;
        }
        const std::string number = text(r, row, 0);
        for (std::size_t index : found->second) {
            const Building& b = buildings[index];
            // insert() both tests and records the key, so a building record with the same name,
            // address and price as one already joined to this client is passed over.
            if (!held.insert(variantKey(number, b.name, b.address, b.price)).second) {
                continue;
            }
            if (!db.run("variant", {number.c_str(), b.name.c_str(), b.address.c_str(), b.price.c_str()})) {
                PQclear(PQexec(connection, "ROLLBACK"));
                return 1;
            }
        }
    }
    if (!db.ok() || !db.exec("COMMIT")) {
        PQclear(PQexec(connection, "ROLLBACK"));
        return 1;
    }
    return 0;
}

} // namespace fund::bench
