#pragma once

// Reading a table from a spreadsheet file: the first sheet of an .xlsx workbook (numbers as
// numbers, cells in a date format as dates, text as text) or a .csv file (UTF-8 with or
// without a byte-order mark, ';' or ',' between cells as its header line shows, every cell
// text).

#include "office/Table.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fund::office {

struct SheetTable {
    std::vector<Row> rows; // the header row first; short rows are not padded
    std::string error;     // empty when the file was read
};

SheetTable ReadSheet(const std::filesystem::path& file);
// The parts, for files already in memory.
SheetTable ReadCsv(std::string_view bytes);
SheetTable ReadXlsx(const std::filesystem::path& file);

} // namespace fund::office
