#pragma once

// Copies several data files as they stood at one moment, while other connections go on
// working: one connection attaches them all, one read transaction holds their shared locks
// (so no transaction over several of them can be half seen), and SQLite's online backup
// copies each under that transaction.

#include <filesystem>
#include <string>
#include <vector>

namespace fund::driver {

struct CopyPair {
    std::filesystem::path source; // an existing database file
    std::filesystem::path target; // created or overwritten
};

// Empty on success, else what went wrong (in plain Russian, for the operator). Waits up to
// `waitSeconds` in all for a moment when no writer holds the files; a writer that waits
// meanwhile for the copy is held only while the pages are copied.
std::string CopyAtOneMoment(const std::vector<CopyPair>& files, int waitSeconds = 60);

// Puts the content of the database `source` into `target` (created when missing) through
// SQLite's backup, so a connection that has `target` open sees the new content rather than
// a file replaced under it. Waits up to `waitSeconds` for other connections' locks.
std::string CopyInto(const std::filesystem::path& source, const std::filesystem::path& target,
                     int waitSeconds = 10);

// Empty when the file opens as a database and passes SQLite's quick check.
std::string CheckDatabaseFile(const std::filesystem::path& file);

} // namespace fund::driver
