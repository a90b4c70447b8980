/*
 * Declares the table writer for CSV files: instances come only from the static open(), as the
 * constructor that takes the FILE* is private, and callers then drive them through the TableWriter
 * interface.
 */
#pragma once

#include "office/TableWriter.h"

#include <cstdio>

namespace fund::office {

class CsvTableWriter final : public TableWriter {
public:
    static std::unique_ptr<TableWriter> open(const std::filesystem::path& file, std::string& error);
    ~CsvTableWriter() override;

    void header(const std::vector<std::string>& headers) override;
    void row(const Row& row) override;
    void gap() override;
    std::string finish() override;

private:
    explicit CsvTableWriter(std::FILE* file);
    void text(std::string_view value);
    void endLine();
    void flush();

    std::FILE* m_file = nullptr;
    std::string m_line;
};

} // namespace fund::office
