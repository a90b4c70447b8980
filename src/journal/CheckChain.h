#pragma once

// The check of the change log: every entry's HASH recomputed from its content and the
// entry before, the numbers without a gap. An entry edited or removed outside the program
// breaks the chain there.

#include <cstdint>
#include <filesystem>
#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::journal {

struct ChainReport {
    bool opened = false;       // false: the log could not be read (see problem)
    bool whole = false;        // every entry checked out
    std::int64_t entries = 0;  // entries read
    std::int64_t brokenAt = 0; // number of the first entry that does not check out
    std::string problem;       // what is wrong there, in Russian; empty when whole
    std::string lastHash;      // the HASH of the last entry: write it down to compare later
    std::int64_t lastNumber = 0;
};

// Reads the whole log on the state's connection (opening ZHURNAL.db there, never creating it).
ChainReport CheckChain(store::ThreadState& state);
// The report as the check command and the menu item say it, in Russian (UTF-8).
std::string describe(const ChainReport& report);

} // namespace fund::journal
