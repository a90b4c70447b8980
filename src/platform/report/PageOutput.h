#pragma once

// Sending stored pages to paper: a printer, or a PDF file.

#include <QString>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace fund::report {

// Prints the named pages in order, one sheet each, turned as the first page is. A page
// larger than its sheet is scaled down to fit, positions kept in proportion. False when
// the printer cannot be opened or a name is not stored.
bool printPages(QPrinter& printer, const std::vector<std::string>& names);

// Writes the named pages into a PDF file at `path`, as printPages would print them.
bool writePdf(const QString& path, const std::vector<std::string>& names);

// The pages on an open paged device (a printer or a PDF writer), sheet by sheet.
bool paintPages(QPagedPaintDevice& device, const std::vector<std::string>& names);

} // namespace fund::report
