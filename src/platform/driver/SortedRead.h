#pragma once

// A read of a key's records in its order that SQLite does as one pass over the table, sorting
// only the records that pass a test of one stored value (File::setKeyOrderWhere): where few
// records pass, three times as fast as walking the key's index through every record.

#include "platform/driver/Statement.h"

#include <cstdint>
#include <map>
#include <memory>

struct sqlite3;

namespace fund::driver {

struct SortedRead {
    int field = 0;
    std::int64_t value = 0;
    // by where the read starts, its direction and whether it tests for held records
    std::map<int, std::unique_ptr<Statement>> statements;
};

// fund_unfit(tests, field...): 1 when a field may hold a value its layout cannot (see
// Schema::mayNotFit), else 0.
void registerSortedReadFunction(sqlite3* db);

} // namespace fund::driver
