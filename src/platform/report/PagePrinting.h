#pragma once

// Printing stored pages on a printer: the shared printer of the frame's printer setup,
// or in tests a printer that writes a PDF file.

#include <string>
#include <vector>

class QPrinter;

namespace fund::report {

// Prints the named pages in order, one sheet each, the sheet turned as the first page is.
// False when the printer cannot be opened or a name is not stored.
bool printPages(QPrinter& printer, const std::vector<std::string>& names);

} // namespace fund::report
