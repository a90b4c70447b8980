#pragma once

// A client's way through the queue, from the change log: every change of its credit, term,
// contract date, social status or handed-over flag (the fields of the queue order), with
// who made it and the client's place before and after, oldest first; and its place now.

#include "platform/dates/Date.h"
#include "store/ChangeLines.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fund::store {
class ThreadState;
}

namespace fund::journal {

struct QueueStep {
    std::int64_t entry = 0; // the log entry's number
    dates::Date date;
    std::string time;
    std::string operatorName;
    std::string host;
    std::string actor;
    std::string action;                      // "add", "rewrite", "delete"
    std::vector<store::FieldChange> changes; // the queue fields only
    std::int64_t placeBefore = 0;            // 0: not in the queue
    std::int64_t placeAfter = 0;
};

struct QueueHistoryResult {
    bool ok = false; // false: the log or the client file could not be read
    std::vector<QueueStep> steps;
    std::int64_t placeNow = 0; // 0: not in the queue (or no longer in the file)
};

// Reads on the state with Base and Zhurnal open.
QueueHistoryResult QueueHistory(store::ThreadState& state, int client);

// The fields of the queue order, in its order.
const std::vector<std::string>& queueFields();

// The history as the window, the print and a saved table show it: the column headers, and
// a step's cells in their order (UTF-8; a change "100 → 200", a place "—" when not in the queue).
const std::vector<std::string>& historyHeaders();
std::vector<std::string> historyCells(const QueueStep& step);
std::string placeText(std::int64_t place);

// Which column of historyCells holds the date.
inline constexpr std::size_t historyDateColumn = 0;

} // namespace fund::journal
