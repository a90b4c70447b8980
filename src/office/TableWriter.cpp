/*
 * Chooses the table writer for a file: the extension decides the format, and the format decides
 * which class opens the file and reports its own error.
 */
#include "office/TableWriter.h"

#include "office/CsvTableWriter.h"
#include "office/XlsxTableWriter.h"

#include <algorithm>

namespace fund::office {

SheetFormat formatOf(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters, as std::tolower is undefined for negative values, which
    // bytes of non-ASCII names may have.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".csv" ? SheetFormat::Csv : SheetFormat::Xlsx;
}

std::unique_ptr<TableWriter> TableWriter::open(const std::filesystem::path& file, SheetFormat format,
                                               std::string& error) {
    if (format == SheetFormat::Csv) {
        return CsvTableWriter::open(file, error);
    }
    return XlsxTableWriter::open(file, error);
}

} // namespace fund::office
