/*
 * Creates one high-resolution QPrinter on the first call and returns it afterwards.
 */
#include "platform/report/SharedPrinter.h"

#include <QPrinter>

namespace fund::report {

QPrinter& sharedPrinter() {
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

} // namespace fund::report
