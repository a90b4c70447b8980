/*
 * Writes a table into a one-sheet workbook through libxlsxwriter. m_row is the shared cursor:
 * header(), row() and gap() each move it down by one, and it never goes back. A failed cell write
 * only sets m_failed, so the caller learns of it from finish(), which must be the last call
 * because it closes the workbook.
 */
#include "office/XlsxTableWriter.h"

#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace fund::office {
namespace {

// The spreadsheet's day 61 is 1 March 1900; earlier days count its false 29 February 1900
// and cannot be written as dates at all before 1900, so those go as text.
const std::int32_t march1900 = dates::Date::fromYmd(1900, 3, 1)->dayNumber();

std::string dateText(const dates::Date& date) {
    const dates::YearMonthDay d = date.ymd();
    char out[16];
    std::snprintf(out, sizeof out, "%02d.%02d.%04d", d.day, d.month, d.year);
    return out;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "Ком" is six bytes but three
// characters.
std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::unique_ptr<TableWriter> XlsxTableWriter::open(const std::filesystem::path& file, std::string& error) {
    // rows go straight to a temporary file instead of being held in memory
    lxw_workbook_options options{};
    // In this mode a finished row cannot be revisited, so rows must be written from the top down.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(file.string().c_str(), &options);
    if (workbook == nullptr) {
        error = file.string() + ": не создается";
        return nullptr;
    }
    return std::unique_ptr<TableWriter>(new XlsxTableWriter(workbook));
}

XlsxTableWriter::XlsxTableWriter(lxw_workbook* workbook) : m_workbook(workbook) {
    m_sheet = workbook_add_worksheet(m_workbook, nullptr);
    // Formats belong to the workbook and are freed with it, so these pointers are not released
    // here.
    m_bold = workbook_add_format(m_workbook);
    format_set_bold(m_bold);
    m_date = workbook_add_format(m_workbook);
    format_set_num_format(m_date, "dd.mm.yyyy");
}

XlsxTableWriter::~XlsxTableWriter() {
    // Reached with a workbook only when finish() was not called; closing it then still releases
    // its memory.
    if (m_workbook != nullptr) {
        workbook_close(m_workbook);
    }
}

lxw_format* XlsxTableWriter::numberFormat(int places) {
    // The clamped value is also the index into m_numbers, where each format is created on first
    // use and then reused. Two places give "0.00"; eight are shown as six, though the number
    // written is not rounded to that.
    const auto p = static_cast<std::size_t>(std::clamp(places, 0, 6));
    if (m_numbers[p] == nullptr) {
        m_numbers[p] = workbook_add_format(m_workbook);
        format_set_num_format(m_numbers[p], p == 0 ? "0" : ("0." + std::string(p, '0')).c_str());
    }
    return m_numbers[p];
}

void XlsxTableWriter::header(const std::vector<std::string>& headers) {
    for (std::size_t c = 0; c < headers.size(); ++c) {
        const auto col = static_cast<lxw_col_t>(c);
        // Width follows the header with a floor of 9: three characters give 9, ten give 13.
        worksheet_set_column(m_sheet, col, col,
                             static_cast<double>(std::max<std::size_t>(characters(headers[c]) + 3, 9)),
                             nullptr);
    }
    for (std::size_t c = 0; c < headers.size(); ++c) {
        // Accumulated with |=, so a later success cannot hide an earlier failure.
        m_failed |= worksheet_write_string(m_sheet, m_row, static_cast<lxw_col_t>(c), headers[c].c_str(),
                                           m_bold) != LXW_NO_ERROR;
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    ++m_row;
}

void XlsxTableWriter::write(int column, const Cell& cell) {
    const auto col = static_cast<lxw_col_t>(column);
    lxw_error rc = LXW_NO_ERROR;
    if (const auto* s = std::get_if<std::string>(&cell)) {
        // Empty strings, like cells without a value, write nothing and leave the cell blank.
        if (!s->empty()) {
            rc = worksheet_write_string(m_sheet, m_row, col, s->c_str(), nullptr);
        }
    } else if (const auto* n = std::get_if<numbers::Decimal>(&cell)) {
        // Units are scaled back to the value: 12345 with scale 2 gives 123.45.
        const double value = static_cast<double>(n->units()) / std::pow(10.0, n->scale());
        rc = worksheet_write_number(m_sheet, m_row, col, value, numberFormat(n->scale()));
    } else if (const auto* d = std::get_if<dates::Date>(&cell)) {
        if (d->isNull()) {
            return;
        }
        if (d->dayNumber() >= march1900) {
            // Written as a serial number that m_date shows as a date: 2 March 1900 becomes 62.
            rc = worksheet_write_number(m_sheet, m_row, col, 61.0 + (d->dayNumber() - march1900), m_date);
        } else {
            rc = worksheet_write_string(m_sheet, m_row, col, dateText(*d).c_str(), nullptr);
        }
    }
    m_failed |= rc != LXW_NO_ERROR;
}

void XlsxTableWriter::row(const Row& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
        write(static_cast<int>(c), row[c]);
    }
    ++m_row;
}

void XlsxTableWriter::gap() {
    ++m_row;
}

std::string XlsxTableWriter::finish() {
    const lxw_error rc = workbook_close(m_workbook);
    // workbook_close frees the workbook even when it fails; clearing the pointer keeps the
    // destructor from closing it again.
    m_workbook = nullptr;
    // A failure to close is reported ahead of earlier cell errors, as its code names the cause.
    if (rc != LXW_NO_ERROR) {
        return lxw_strerror(rc);
    }
    return m_failed ? std::string("ошибка записи листа (более 1 048 576 строк?)") : std::string();
}

} // namespace fund::office
