#pragma once

// Writing a table into a spreadsheet file: .xlsx (an Excel workbook of one sheet) or .csv
// (UTF-8 with a byte-order mark, so the common spreadsheet programs read Cyrillic right;
// ';' between cells and a decimal comma, as they expect in a Russian setting).

#include "office/Table.h"

#include <filesystem>
#include <memory>
#include <string>

namespace fund::office {

enum class SheetFormat { Xlsx, Csv };

// By the file's extension (case ignored); Xlsx for anything but ".csv".
SheetFormat formatOf(const std::filesystem::path& file);

class TableWriter {
public:
    virtual ~TableWriter() = default;
    // Opens `file` for writing in `format`; null with `error` set when it cannot.
    static std::unique_ptr<TableWriter> open(const std::filesystem::path& file, SheetFormat format,
                                             std::string& error);

    virtual void header(const std::vector<std::string>& headers) = 0;
    virtual void row(const Row& row) = 0;
    // An empty row.
    virtual void gap() = 0;
    // Completes the file; empty on success, else what failed.
    virtual std::string finish() = 0;
};

} // namespace fund::office
