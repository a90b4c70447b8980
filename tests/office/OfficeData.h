#pragma once

// A working directory with clients in both schemes: ten waiting for new housing in one
// building, and twenty whose apartments fit each other, so that both bookings and pairs can
// be made and undone over and over. Read back with SQLite alone, so a copy can be checked
// without the program.

#include <filesystem>
#include <string>

namespace fund::testing {

inline constexpr int NewHousingClients = 10; // numbers 1..10
inline constexpr int PairClients = 20;       // numbers 11..30
inline const std::string Building = "Заречный";

void writeOfficeData(const std::filesystem::path& directory);

// One pass of the writer another workstation runs: every new-housing client booked and
// given back, the pair matching run and every pair deleted again, each its own transaction.
void writeOnePass(const std::filesystem::path& directory);

// What must hold in any set of files written by whole transactions; empty when it does.
// `summary` (if given) gets "<booked>/<pairs>".
std::string inconsistency(const std::filesystem::path& directory, std::string* summary = nullptr);

// The value of one SQL query (its first column of the first row) on a database file.
long long scalar(const std::filesystem::path& file, const std::string& sql);

} // namespace fund::testing
