/*
 * Matches housing clients straight through SQLite, in two separate runs over one directory of
 * database files. The pairs run loads the numbers in use and the queue into memory, lets handOut
 * choose who receives whose apartment, then stores the flags it set and one Podbor record for each
 * pair. The new housing run indexes buildings by rooms, floor and district and inserts a Variant
 * record for a client and building not yet joined. Query reports into the error state that
 * Database keeps, so a query that cannot be prepared yields no rows and the check before COMMIT
 * stops the run.
 */
#include "RawMatching.h"

#include "RawHandOut.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fund::bench {
namespace {

namespace fs = std::filesystem;
using namespace raw;

// The queue order and who is in it, as the data files declare the queue key.
constexpr const char* queueCondition =
    "\"_held\" = '' AND (\"KREDIT\" <> 0 OR \"SKREDIT\" <> 0 OR \"DATA\" <> 0 OR \"SOCIAL\" <> 0 OR \"SD\" <> 0)";
// Smaller values come first, except that the turned sign puts a larger SD ahead: 5 before 2. The
// rowid settles ties, so equal clients have a fixed order and the hand-out is repeatable.
constexpr const char* queueOrder = " ORDER BY \"KREDIT\", \"SKREDIT\", \"DATA\", \"SOCIAL\", -\"SD\", rowid";

// One connection over several files, so that a single transaction spans the main file and the
// attached ones. Once m_ok has turned false it stays false.
class Database {
public:
    // `main` opened, every file of `attached` under its name in lower case, each with the
    // driver's cache.
    Database(const fs::path& directory, const char* main, std::initializer_list<const char*> attached) {
        const std::string path = (directory / (std::string(main) + ".db")).string();
        // Without SQLITE_OPEN_CREATE a missing main file is an error and not a new empty database.
        // NOMUTEX drops SQLite's own locking, so two threads must not use the connection at once.
        m_ok = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
               SQLITE_OK;
        // A negative size counts KiB, so each file gets 32 MiB of cache. The && chain skips the
        // later statements once one has failed.
        m_ok = m_ok && exec("PRAGMA main.cache_size = -32768");
        for (const char* name : attached) {
            std::string file = name;
            std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return std::toupper(c); });
            file = (directory / (file + ".db")).string();
            m_ok = m_ok && exec("ATTACH '" + file + "' AS " + name) &&
                   exec(std::string("PRAGMA ") + name + ".cache_size = -32768");
        }
    }
    // sqlite3_open_v2 can leave a handle even when opening fails, so it is closed in both cases.
    // Closing rolls back a transaction still open, which is how a run that returns 1 is undone.
    ~Database() { sqlite3_close_v2(m_db); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool ok() const { return m_ok; }
    sqlite3* handle() const { return m_db; }
    bool exec(const std::string& sql) {
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            return failed();
        }
        return true;
    }
    bool failed() {
        std::fprintf(stderr, "raw matching: %s\n", sqlite3_errmsg(m_db));
        m_ok = false;
        return false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

class Query {
public:
    // A failed prepare leaves the statement null and marks the database; row() and run() test for
    // null before they step.
    Query(Database& db, const std::string& sql) : m_db(db) {
        if (sqlite3_prepare_v3(db.handle(), sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) !=
            SQLITE_OK) {
            db.failed();
        }
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    sqlite3_stmt* operator*() const { return m_stmt; }
    bool row() { return m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_ROW; }
    // Runs a bound write and makes the statement ready for the next.
    bool run() {
        const bool done = m_stmt != nullptr && sqlite3_step(m_stmt) == SQLITE_DONE;
        // Without the reset the statement would refuse new bindings. Old bindings survive it, so
        // the callers bind every parameter again for each record.
        sqlite3_reset(m_stmt);
        return done || m_db.failed();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::string text(int column) const {
        // The text is fetched before its length, because the fetch may convert the value and the
        // byte count must be that of the converted form. A NULL gives no pointer and a length of
        // 0, hence the empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return std::string(bytes != nullptr ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
    }

private:
    Database& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// --- pairs

struct Value {
    // Tells which of the fields below holds the value; the others keep their defaults.
    int type = SQLITE_INTEGER;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
};

struct Client {
    std::int64_t rowid = 0;
    std::array<Value, copied.size()> values;
    std::int64_t ind = 0;
    std::int64_t sdind = 0;
    std::int64_t now = 0;
    bool served = false;
    bool given = false;

    // Gives 0 for a value stored as text or floating point, as text() gives an empty string for a
    // number. handOut takes 0 rooms, floor 0 or an empty district as no housing.
    std::int64_t number(int column) const { return values[static_cast<std::size_t>(column)].integer; }
    const std::string& text(int column) const { return values[static_cast<std::size_t>(column)].text; }
};

// The position in the returned vector is the client's rank, and each Pair refers to its clients by
// it. The vector must therefore keep its order until the pairs are stored.
std::vector<Client> readQueue(Database& db) {
    std::string sql = "SELECT rowid, \"IND\", \"SDIND\", \"NOW\"";
    for (const char* column : copied) {
        sql += std::string(", \"") + column + "\"";
    }
    Query read(db, sql + " FROM \"Base\" WHERE " + queueCondition + queueOrder);
    std::vector<Client> queue;
    while (read.row()) {
        Client& c = queue.emplace_back();
        c.rowid = read.integer(0);
        c.ind = read.integer(1);
        c.sdind = read.integer(2);
        c.now = read.integer(3);
        for (std::size_t i = 0; i < copied.size(); ++i) {
            Value& v = c.values[i];
            // Four columns come before the copied ones, so KOLKOM, number 8 in the list, is result
            // column 12.
            const int column = static_cast<int>(i) + 4;
            // The type is asked before the value is fetched, since a fetch that converts the value
            // would leave the type undefined.
            v.type = sqlite3_column_type(*read, column);
            if (v.type == SQLITE_TEXT) {
                v.text = read.text(column);
            } else if (v.type == SQLITE_FLOAT) {
                v.real = sqlite3_column_double(*read, column);
            } else {
                v.integer = read.integer(column);
            }
        }
    }
    return queue;
}

// SQLITE_STATIC makes SQLite read the string's own memory, so the Value must stay alive and
// unchanged until the statement has run. Here the values sit in the queue, which outlives the
// writes.
void bindValue(sqlite3_stmt* stmt, int at, const Value& v) {
    if (v.type == SQLITE_TEXT) {
        sqlite3_bind_text(stmt, at, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
    } else if (v.type == SQLITE_FLOAT) {
        sqlite3_bind_double(stmt, at, v.real);
    } else {
        sqlite3_bind_int64(stmt, at, v.integer);
    }
}

bool writeFlags(Database& db, const std::vector<Client>& queue) {
    std::vector<const Client*> changed;
    for (const Client& c : queue) {
        if (c.served || c.given) {
            changed.push_back(&c);
        }
    }
    // in record order the file's pages are met in order
    std::sort(changed.begin(), changed.end(), [](const Client* a, const Client* b) { return a->rowid < b->rowid; });
    Query update(db, "UPDATE \"Base\" SET \"IND\" = ?, \"SDIND\" = ?, \"_rev\" = \"_rev\" + 1 WHERE rowid = ?");
    for (const Client* c : changed) {
        // A flag that was not set is written with its old value: a client served but not given,
        // with both columns 0, gets IND 1 and SDIND 0. A client with both marks still takes one
        // update, so _rev rises by one.
        sqlite3_bind_int64(*update, 1, c->served ? 1 : c->ind);
        sqlite3_bind_int64(*update, 2, c->given ? 1 : c->sdind);
        sqlite3_bind_int64(*update, 3, c->rowid);
        if (!update.run()) {
            return false;
        }
    }
    return true;
}

bool addPairs(Database& db, const std::vector<Client>& queue, const std::vector<Pair>& pairs) {
    std::string columns = "\"N\"";
    std::string values = "?";
    for (const char* column : copied) {
        const std::string name = column;
        columns += ", \"" + name + "1\", \"" + name + "2\"";
        values += ", ?, ?";
    }
    Query insert(db, "INSERT INTO podbor.\"Podbor\" (" + columns + ", \"_rev\") VALUES (" + values + ", 1)");
    for (const Pair& pair : pairs) {
        sqlite3_bind_int64(*insert, 1, pair.number);
        for (std::size_t i = 0; i < copied.size(); ++i) {
            // Parameter 1 is the pair's number, so column i takes 2i + 2 for the client who
            // receives and 2i + 3 for the one whose apartment it is: NUM goes to 2 and 3, SDPLOB
            // (i = 16) to 34 and 35.
            bindValue(*insert, static_cast<int>(2 * i) + 2, queue[pair.first].values[i]);
            bindValue(*insert, static_cast<int>(2 * i) + 3, queue[pair.second].values[i]);
        }
        if (!insert.run()) {
            return false;
        }
    }
    return true;
}

// --- new housing

struct Building {
    std::string name;
    std::string address;
    std::int64_t price;
};

// The two numbers fill the first 16 bytes as they lie in memory, which is enough for a key that
// never leaves the process. The NUL after the name keeps "AB" + "C" apart from "A" + "BC".
std::string variantKey(std::int64_t client, const std::string& name, const std::string& address,
                       std::int64_t price) {
    std::string key(2 * sizeof(std::int64_t), '\0');
    std::memcpy(key.data(), &client, sizeof client);
    std::memcpy(key.data() + sizeof client, &price, sizeof price);
    key += name;
    key.push_back('\0'); // stored texts hold no NUL
    return key + address;
}

} // namespace

int RawMatchPairs(const fs::path& directory) {
    Database db(directory, "BASE", {"podbor"});
    // IMMEDIATE takes the write lock before the first read, so no other connection can change the
    // queue or the numbers between reading and writing.
    if (!db.ok() || !db.exec("BEGIN IMMEDIATE")) {
        return 1;
    }
    // Indexed by the number itself, so 1 to 99999 can be given out. handOut starts at 1, skips the
    // marked ones and stops pairing when none is left.
    std::vector<bool> taken(100000); // the numbers POD:N holds
    {
        Query numbers(db, "SELECT \"N\" FROM podbor.\"Podbor\" WHERE \"_held\" = '' AND \"N\" <> 0");
        while (numbers.row()) {
            const std::int64_t n = numbers.integer(0);
            if (n >= 1 && n < static_cast<std::int64_t>(taken.size())) {
                taken[static_cast<std::size_t>(n)] = true;
            }
        }
    }
    std::vector<Client> queue = readQueue(db);
    const std::vector<Pair> pairs = raw::handOut(queue, taken);
    // ok() comes first because a failed read looks like an empty queue here, and that must not be
    // committed as a finished run.
    if (!db.ok() || !writeFlags(db, queue) || !addPairs(db, queue, pairs) || !db.exec("COMMIT")) {
        return 1;
    }
    return 0;
}

namespace {

// Buildings are not used up: each client is joined to every building with the wished rooms, floor
// and district, so the queue order decides only the order of the new records.
int matchNewHousing(const fs::path& directory, bool byIndex) {
    Database db(directory, "VARIANT", {"novoe", "base"});
    if (!db.ok() || !db.exec("BEGIN IMMEDIATE")) {
        return 1;
    }
    std::vector<Building> buildings;
    std::unordered_map<std::string, std::vector<std::size_t>> free;
    {
        Query read(db, "SELECT \"NASVANIE\", \"ADRES\", \"CENAM2\", \"ETAG\", \"REGION\", \"KO1\", \"KO2\", \"KO3\", "
                       "\"KO4\", \"KO5\" FROM novoe.\"Novoe\" WHERE \"_held\" = ''");
        while (read.row()) {
            for (int rooms = 1; rooms <= 5; ++rooms) {
                if (read.integer(4 + rooms) != 0) {
                    // The size is the index the building gets when it is added after this loop.
                    // One with KO1 and KO3 not zero is listed under two keys, for 1 and 3 rooms,
                    // with the same index.
                    free[housingKey(rooms, read.integer(3), read.text(4))].push_back(buildings.size());
                }
            }
            buildings.push_back({read.text(0), read.text(1), read.integer(2)});
        }
    }
    std::unordered_set<std::string> held;
    {
        Query read(db, "SELECT \"NUM\", \"NASVANIE\", \"ADRES\", \"CENAM2\" FROM main.\"Variant\" WHERE \"_held\" = ''");
        while (read.row()) {
            held.insert(variantKey(read.integer(0), read.text(1), read.text(2), read.integer(3)));
        }
    }
    // A tenth of the clients want new housing: reading the table through and sorting those
    // takes a third of the time of walking the queue key, which SQLite picks by itself.
    Query clients(db, std::string("SELECT \"NUM\", \"KOLKOM\", \"ETAG\", \"REGION\" FROM base.\"Base\"") +
                          (byIndex ? " WHERE " : " NOT INDEXED WHERE ") + queueCondition +
                          " AND \"NOW\" = 1 AND \"KOLKOM\" BETWEEN 1 AND 5" + queueOrder);
    Query insert(db, "INSERT INTO main.\"Variant\" (\"NUM\", \"NASVANIE\", \"ADRES\", \"CENAM2\", \"_rev\") VALUES "
                     "(?, ?, ?, ?, 1)");
    // This read stays open during the inserts, which go to another table in another file and so do
    // not disturb it.
    while (clients.row()) {
        const auto found = free.find(housingKey(clients.integer(1), clients.integer(2), clients.text(3)));
        if (found == free.end()) {
            continue;
        }
        const std::int64_t number = clients.integer(0);
        for (std::size_t index : found->second) {
            const Building& b = buildings[index];
            // The set holds the stored records and those added in this run, so neither a second
            // run nor a repeated building record joins the same client, name, address and price
            // twice.
            if (!held.insert(variantKey(number, b.name, b.address, b.price)).second) {
                continue;
            }
            sqlite3_bind_int64(*insert, 1, number);
            sqlite3_bind_text(*insert, 2, b.name.data(), static_cast<int>(b.name.size()), SQLITE_STATIC);
            sqlite3_bind_text(*insert, 3, b.address.data(), static_cast<int>(b.address.size()), SQLITE_STATIC);
            sqlite3_bind_int64(*insert, 4, b.price);
            if (!insert.run()) {
                return 1;
            }
        }
    }
    if (!db.ok() || !db.exec("COMMIT")) {
        return 1;
    }
    return 0;
}

} // namespace

int RawMatchNewHousing(const fs::path& directory) {
    return matchNewHousing(directory, false);
}

int RawMatchNewHousingByIndex(const fs::path& directory) {
    return matchNewHousing(directory, true);
}

} // namespace fund::bench
