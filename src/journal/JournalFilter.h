#pragma once

// What the change-log window shows: entries of one client, one operator, a date range, one
// changed field; each left blank lets every entry through.

#include "platform/dates/Date.h"

#include <string>

namespace fund::store {
struct Zhurnal;
}

namespace fund::journal {

struct JournalFilter {
    int client = 0;           // either client of the entry; 0 for any
    std::string operatorName; // UTF-8, letter case ignored; blank for any
    dates::Date from;         // no date: no lower bound
    dates::Date to;           // no date: no upper bound
    std::string field;        // a field label ("KREDIT"), letter case ignored; blank for any

    bool passes(const store::Zhurnal& entry) const;
};

} // namespace fund::journal
