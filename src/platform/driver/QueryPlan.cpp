/*
 * Asks SQLite how it would run the reading queries of an open file, slot by slot, and returns one
 * entry for each slot that has SQL.
 */
#include "platform/driver/QueryPlan.h"

#include "platform/driver/FileImpl.h"

#include <sqlite3.h>

namespace fund::driver {

std::vector<QueryPlan> explainQueries(File& file) {
    File::Impl& f = file.impl();
    std::vector<QueryPlan> plans;
    if (f.conn == nullptr || !f.isOpen) {
        return plans;
    }
    const int slots = (f.schema.keyCount() + 1) * File::Impl::queriesPerOrder;
    for (int slot = 0; slot < slots; ++slot) {
        const std::string sql = f.sqlFor(slot);
        if (sql.empty()) {
            continue;
        }
        QueryPlan entry;
        // Slots come in groups of queriesPerOrder with physical order first: the first group
        // divides to 0, giving key -1, and the next gives key 0.
        entry.key = slot / File::Impl::queriesPerOrder - 1;
        entry.sql = sql;
        Statement explain(f.conn->db, "EXPLAIN QUERY PLAN " + sql);
        while (explain.prepared() == SQLITE_OK && explain.step() == SQLITE_ROW) {
            const auto* detail = reinterpret_cast<const char*>(sqlite3_column_text(explain.handle(), 3));
            entry.plan += (entry.plan.empty() ? "" : "; ") + std::string(detail ? detail : "");
        }
        plans.push_back(std::move(entry));
    }
    return plans;
}

} // namespace fund::driver
