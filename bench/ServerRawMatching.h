#pragma once

// The two matching runs as the simplest fast programs straight on libpq would do them, the
// yardsticks of the matching benchmark on a server: RawMatching's work on the tables of one
// schema (one read of each table, the same hash match, then only the changed columns and the
// new records written, each statement prepared once, all in one transaction).

#include <string>

struct pg_conn;

namespace fund::bench {

// 0 done, 1 failed (the server's message on stderr).
int RawServerMatchPairs(pg_conn* connection, const std::string& schema);
int RawServerMatchNewHousing(pg_conn* connection, const std::string& schema);

} // namespace fund::bench
