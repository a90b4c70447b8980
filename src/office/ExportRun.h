#pragma once

// Saving a table to a file in steps, so a window can show its progress and offer Cancel
// between them. The rows go to a file beside the target that takes the target's name only
// when complete: a cancelled or failed run leaves the target as it was.

#include "office/Table.h"
#include "office/TableWriter.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace fund::office {

class ExportRun {
public:
    enum class State { Running, Done, Failed, Cancelled };

    ExportRun(RowSource& source, std::filesystem::path file);
    ~ExportRun(); // cancels a run that has not ended
    ExportRun(const ExportRun&) = delete;
    ExportRun& operator=(const ExportRun&) = delete;

    // Writes up to `rows` more rows; after the last, the trailer and the file's completion.
    State step(int rows);
    State runToEnd();
    void cancel();

    State state() const { return m_state; }
    int percent() const;
    std::int64_t rowsWritten() const { return m_rows; }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& file() const { return m_file; }

private:
    State fail(std::string error);
    State complete();

    RowSource& m_source;
    std::filesystem::path m_file;
    std::filesystem::path m_partial;
    std::unique_ptr<TableWriter> m_writer;
    State m_state = State::Running;
    std::int64_t m_rows = 0;
    std::string m_error;
    Row m_row;
};

} // namespace fund::office
