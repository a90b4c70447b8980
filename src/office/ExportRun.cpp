/*
 * Drives rows from a RowSource into a TableWriter, a batch per step(), writing to a partial file.
 * When the source runs out, complete() adds the trailer, finishes the writer and renames the file
 * to its target. Each way out of Running drops the writer first; a failure or a cancel then
 * removes the partial file.
 */
#include "office/ExportRun.h"

namespace fund::office {

namespace fs = std::filesystem;

ExportRun::ExportRun(RowSource& source, fs::path file) : m_source(source), m_file(std::move(file)) {
    // For out/list.xlsx this is out/.list.partial.xlsx: staying in the target's folder keeps the
    // final rename from having to cross file systems.
    m_partial =
        m_file.parent_path() / ("." + m_file.stem().string() + ".partial" + m_file.extension().string());
    std::string error;
    m_writer = TableWriter::open(m_partial, formatOf(m_file), error);
    if (!m_writer) {
        fail(error);
        return;
    }
    m_writer->header(m_source.headers());
}

ExportRun::~ExportRun() {
    if (m_state == State::Running) {
        cancel();
    }
}

ExportRun::State ExportRun::fail(std::string error) {
    m_writer.reset();
    std::error_code ec;
    fs::remove(m_partial, ec);
    m_error = std::move(error);
    m_state = State::Failed;
    return m_state;
}

ExportRun::State ExportRun::complete() {
    const std::vector<Row> trailer = m_source.trailer();
    if (!trailer.empty()) {
        m_writer->gap();
    }
    for (const Row& row : trailer) {
        m_writer->row(row);
    }
    if (std::string error = m_writer->finish(); !error.empty()) {
        return fail(std::move(error));
    }
    m_writer.reset();
    std::error_code ec;
    fs::rename(m_partial, m_file, ec);
    if (ec) {
        return fail(m_file.string() + ": " + ec.message());
    }
    m_state = State::Done;
    return m_state;
}

ExportRun::State ExportRun::step(int rows) {
    if (m_state != State::Running) {
        return m_state;
    }
    for (int i = 0; i < rows; ++i) {
        if (!m_source.next(m_row)) {
            const std::string error = m_source.error();
            // An empty error means the rows ended normally, so a source must name its failure, or
            // a table cut short would be saved as complete.
            return error.empty() ? complete() : fail(error);
        }
        m_writer->row(m_row);
        ++m_rows;
    }
    return m_state;
}

ExportRun::State ExportRun::runToEnd() {
    while (step(1000) == State::Running) {
    }
    return m_state;
}

void ExportRun::cancel() {
    if (m_state != State::Running) {
        return;
    }
    m_writer.reset();
    std::error_code ec;
    fs::remove(m_partial, ec);
    m_state = State::Cancelled;
}

int ExportRun::percent() const {
    return m_state == State::Done ? 100 : m_source.percent();
}

} // namespace fund::office
