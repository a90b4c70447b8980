/*
 * Declares a table writer that keeps one workbook, its sheet, a running row and a failure flag
 * between calls; the constructor is private, so outside code gets a writer from open(), behind the
 * TableWriter interface.
 */
#pragma once

#include "office/TableWriter.h"

#include <array>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace fund::office {

class XlsxTableWriter final : public TableWriter {
public:
    static std::unique_ptr<TableWriter> open(const std::filesystem::path& file, std::string& error);
    ~XlsxTableWriter() override;

    void header(const std::vector<std::string>& headers) override;
    void row(const Row& row) override;
    void gap() override;
    std::string finish() override;

private:
    explicit XlsxTableWriter(lxw_workbook* workbook);
    lxw_format* numberFormat(int places);
    void write(int column, const Cell& cell);

    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_bold = nullptr;
    lxw_format* m_date = nullptr;
    // Seven slots, so places must stay within 0..6; each starts null.
    std::array<lxw_format*, 7> m_numbers{}; // by decimal places
    std::uint32_t m_row = 0;
    bool m_failed = false;
};

} // namespace fund::office
