#pragma once

// A diagnostic for tests and tools: SQLite's plan for every query an open file runs while
// reading, so one can see that each order is served by its index.

#include <string>
#include <vector>

namespace fund::driver {

class File;

struct QueryPlan {
    int key = -1; // -1: physical order
    std::string sql;
    std::string plan; // the plan's lines joined with "; "
};

std::vector<QueryPlan> explainQueries(File& file);
// The same for the queries of setKeyOrderWhere(key, field, ...) with the fields read now.
std::vector<QueryPlan> explainSortedRead(File& file, int key, int field);

} // namespace fund::driver
