#pragma once

#include "MatchingFixture.h"
#include "store/ChangeLines.h"
#include "store/Records.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fund::testing {

// One change-log entry as a test reads it.
struct Entry {
    std::int64_t number = 0;
    std::string actor;
    std::string file;
    std::string action;
    int num = 0;
    int num2 = 0;
    int pair = 0;
    std::int64_t placeBefore = 0;
    std::int64_t placeAfter = 0;
    std::vector<store::FieldChange> changes;
    std::string operatorName;

    // The change of one field; empty label when the entry has none for it.
    store::FieldChange change(const std::string& label) const;
};

// Every entry of the log in the directory, oldest first, read on a state of its own.
std::vector<Entry> entriesIn(const std::filesystem::path& directory);

// The client list's files on a thread, the log beside them.
class JournalTest : public MatchingTest {
protected:
    std::vector<Entry> entries() const { return entriesIn(dir.path()); }
    // Entries written since the given count.
    std::vector<Entry> entriesSince(std::size_t count) const;
};

} // namespace fund::testing
