#pragma once

// The change log and a client's queue history as tables to save to a spreadsheet: the log
// one row per changed field (so a sheet can sort and filter by field, old and new value),
// under the window's filter, newest first; the history one row per step, oldest first.

#include "journal/JournalFilter.h"
#include "journal/QueueHistory.h"
#include "office/Table.h"
#include "store/OpenFiles.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace fund::store {
class ThreadState;
}

namespace fund::journal {

class LogRows final : public office::RowSource {
public:
    // Reads the log on `state`, a thread of its own (the window's list keeps its place).
    LogRows(store::ThreadState& state, JournalFilter filter);

    std::vector<std::string> headers() const override;
    bool next(office::Row& row) override;
    std::string error() const override { return m_error; }
    int percent() const override;

private:
    bool readEntry();

    store::ThreadState& m_state;
    store::ProcedureFiles m_files;
    JournalFilter m_filter;
    std::deque<office::Row> m_pending; // the rest of the entry read last
    std::int64_t m_total = 0;
    std::int64_t m_read = 0;
    bool m_started = false;
    std::string m_error;
};

class HistoryRows final : public office::RowSource {
public:
    explicit HistoryRows(QueueHistoryResult history);

    std::vector<std::string> headers() const override;
    bool next(office::Row& row) override;
    int percent() const override;
    // The client's place now, below the steps.
    std::vector<office::Row> trailer() override;

private:
    QueueHistoryResult m_history;
    std::size_t m_next = 0;
};

} // namespace fund::journal
