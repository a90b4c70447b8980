#pragma once

// The change log and a client's queue history on paper, through the report runner and its
// preview like the other printed lists.

#include <string>

namespace fund::store {
class ThreadState;
}

namespace fund::reports {
struct ReportDefinition;
}

namespace fund::journal {

struct JournalFilter;
struct QueueHistoryResult;

// "Журнал изменений": the entries the filter keeps, newest first, each with its old and new
// values; the heading says what the filter keeps. Binds the names it reads on the state.
reports::ReportDefinition zhurnalReport(store::ThreadState& state, const JournalFilter& filter);
void ReportZhurnal(store::ThreadState& state, const JournalFilter& filter);

// "История очереди": the client's steps, oldest first, and its place now.
reports::ReportDefinition queueHistoryReport(store::ThreadState& state, int client,
                                             const QueueHistoryResult& history);
void ReportQueueHistory(store::ThreadState& state, int client, const QueueHistoryResult& history);

} // namespace fund::journal
