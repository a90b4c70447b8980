#pragma once

// The two matching runs as the simplest fast programs straight on SQLite would do them, the
// yardsticks of the matching benchmark: one read of each file, the same hash match, then
// only the changed columns and the new records written, all in one transaction. They give
// the same files as the program's runs.

#include <filesystem>

namespace fund::bench {

// 0 done, 1 failed (the SQLite message on stderr).
int RawMatchPairs(const std::filesystem::path& directory);
int RawMatchNewHousing(const std::filesystem::path& directory);
// The same with the plan SQLite picks by itself, along the queue key: the yardstick before
// the faster plan was found, printed to compare with.
int RawMatchNewHousingByIndex(const std::filesystem::path& directory);

} // namespace fund::bench
