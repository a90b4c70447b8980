#include "platform/report/PagePrinting.h"

#include "platform/report/PageOutput.h"
#include "platform/report/PageStore.h"

#include <QPrinter>

namespace fund::report {

bool printPages(QPrinter& printer, const std::vector<std::string>& names) {
    if (names.empty()) {
        return false;
    }
    const auto first = findPage(names.front());
    if (!first) {
        return false;
    }
    // the report's orientation for this job only: the printer setup keeps the user's
    const QPageLayout::Orientation chosen = printer.pageLayout().orientation();
    printer.setPageOrientation(first->orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    const bool printed = paintPages(printer, names);
    if (!printed && printer.printerState() != QPrinter::Idle) {
        // a refused job would otherwise leave the printer "active" and its setup locked
        printer.abort();
    }
    printer.setPageOrientation(chosen);
    return printed;
}

} // namespace fund::report
