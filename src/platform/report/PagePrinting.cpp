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
    printer.setPageOrientation(first->orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait);
    return paintPages(printer, names);
}

} // namespace fund::report
