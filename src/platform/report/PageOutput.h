#pragma once

// Stored pages on a paged device: a PDF file here, a printer through PagePrinting.

#include <QString>
#include <string>
#include <vector>

class QPagedPaintDevice;

namespace fund::report {

// Writes the named pages into a PDF file at `path`, as they would be printed, with `title`
// and the program as its creator.
bool writePdf(const QString& path, const std::vector<std::string>& names, const QString& title = {});

// The program as a document's creator.
QString documentCreator();

// The named pages in order, one sheet each, on a paged device whose page layout is set.
// Positions are measured from the sheet's corner; a page larger than its sheet is scaled
// down to fit, positions kept in proportion. False when the device cannot be opened or a
// name is not stored.
bool paintPages(QPagedPaintDevice& device, const std::vector<std::string>& names);

} // namespace fund::report
