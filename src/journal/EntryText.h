#pragma once

// A change-log entry and a filter as a reader sees them, shared by the window, the printed
// log and the saved one: each changed field with its old and new value, a run's counts,
// the place in the queue.

#include "platform/dates/Date.h"

#include <string>
#include <vector>

namespace fund::store {
struct Zhurnal;
}

namespace fund::journal {

struct JournalFilter;

// One line per changed field ("KREDIT: «100» → «200»", a run's "Base rewrite: 2 (1-2)"),
// then the place in the queue before and after when the entry has one. UTF-8.
std::vector<std::string> changeLines(const store::Zhurnal& entry);

// "15.03.2026"; empty for no date.
std::string dateText(const dates::Date& date);

// What the filter keeps, for a printed or saved log's heading: "Все записи" when nothing.
std::string filterText(const JournalFilter& filter);

} // namespace fund::journal
