/*
 * Asks SQLite how it would run the reading queries of an open file and returns the answers as
 * text. Both entry points take the SQL from the file's own state and schema and pass it to
 * explain, which reads the plan without running the query itself. A file that is not open gives an
 * empty list.
 */
#include "platform/driver/QueryPlan.h"

#include "platform/driver/FileImpl.h"

#include <sqlite3.h>

namespace fund::driver {

namespace {

QueryPlan explain(File::Impl& f, int key, const std::string& sql) {
    QueryPlan entry;
    entry.key = key;
    entry.sql = sql;
    Statement explain(f.conn->db, "EXPLAIN QUERY PLAN " + sql);
    // A statement that fails to prepare skips the loop, so its entry keeps the SQL with an empty
    // plan.
    while (explain.prepared() == SQLITE_OK && explain.step() == SQLITE_ROW) {
        const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain.handle(), 3));
        entry.plan += (entry.plan.empty() ? "" : "; ") + std::string(detail ? detail : "");
    }
    return entry;
}

} // namespace

std::vector<QueryPlan> explainQueries(File& file) {
    File::Impl& f = file.impl();
    std::vector<QueryPlan> plans;
    if (f.conn == nullptr || !f.isOpen) {
        return plans;
    }
    const int slots = (f.schema.keyCount() + 1) * File::Impl::queriesPerOrder;
    for (int slot = 0; slot < slots; ++slot) {
        const std::string sql = f.sqlFor(slot);
        if (!sql.empty()) {
            // Slots are grouped by order with the physical one first, so the division gives 0 for
            // the first group, and less 1 that is key -1.
            plans.push_back(explain(f, slot / File::Impl::queriesPerOrder - 1, sql));
        }
    }
    return plans;
}

std::vector<QueryPlan> explainSortedRead(File& file, int key, int field) {
    File::Impl& f = file.impl();
    std::vector<QueryPlan> plans;
    if (f.conn == nullptr || !f.isOpen) {
        return plans;
    }
    const std::vector<bool> all;
    // The reads are kept from the physical order on, hence key + 1. An empty list means that every
    // field is read.
    const std::vector<bool>& read = f.orderReads.empty() ? all : f.orderReads[static_cast<std::size_t>(key) + 1];
    for (const Schema::SortedFrom from :
         {Schema::SortedFrom::Start, Schema::SortedFrom::AtOrBeyond, Schema::SortedFrom::Beyond}) {
        for (const Direction direction : {Direction::Forward, Direction::Backward}) {
            for (const bool noneHeld : {false, true}) {
                plans.push_back(
                    explain(f, key, f.schema.selectSortedWhere(f.alias, key, direction, read, noneHeld, field, from)));
            }
        }
    }
    return plans;
}

} // namespace fund::driver
