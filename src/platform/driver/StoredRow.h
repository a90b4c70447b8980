#pragma once

// One record as a backend reads and writes it, before it becomes the caller's buffer.

#include <cstdint>
#include <string>
#include <vector>

namespace fund::driver {

// One stored value; numbers keep the raw REAL too, so a key place built from it is exact.
struct Cell {
    std::int64_t number = 0;
    double real = 0;
    std::string text; // UTF-8 as stored
};

// One record as read: the fields in order, then the folded columns.
struct Row {
    std::int64_t rowid = 0;
    std::int64_t revision = 0;
    std::vector<Cell> cells;
    // The read plan that last filled it (see FileImpl.h), while nothing else has changed its
    // cells since: those the plan leaves blank are blank already. 0: none.
    std::uint64_t plan = 0;
    // A key field holds a value of another kind than declared (a hand edit): its cell holds
    // it converted, so the key's place is read again as stored (see File::Impl::keyValues).
    bool keyOutOfType = false;
};

} // namespace fund::driver
