#pragma once

// Damaged data files. Opening a file checks its structure (SQLite's quick_check) within a
// time budget, so a large file still opens at once; a file found damaged then, or by any
// later read, is remembered for the process and gets no more writes until a full check
// passes again (after it has been repaired or restored).

#include <string>

struct sqlite3;

namespace fund::driver {

enum class StructureCheck { Whole, Damaged, Unfinished };

// Checks the database attached under `alias`, the file at `path`. A file that passed in
// full before and has not changed since is not read again. A whole check clears a mark.
StructureCheck checkStructure(sqlite3* db, const std::string& alias, const std::string& path);

// How long an open may spend on the check before it goes on unchecked.
inline constexpr int structureCheckBudgetMs = 250;

void markDamaged(const std::string& path);
bool markedDamaged(const std::string& path);

// SQLite's result code for a page that is not what it should be.
bool isDamageCode(int sqliteCode);

} // namespace fund::driver
