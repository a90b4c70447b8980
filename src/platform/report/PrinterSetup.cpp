#include "platform/report/PrinterSetup.h"

#include "platform/i18n/Tr.h"
#include "platform/report/SharedPrinter.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace fund::report {
namespace {

PrinterChooser& chooser() {
    static PrinterChooser c;
    return c;
}

} // namespace

bool ChoosePrinter(QWidget* parent) {
    QPrinter& printer = sharedPrinter();
    if (chooser()) {
        return chooser()(printer);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PRINTERSETUP"));
    dialog.setWindowTitle(fund::i18n::Tr::tr("Setup Printer"));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted; // the dialog writes the choice into the printer
}

bool printerReady(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        return !printer.outputFileName().isEmpty();
    }
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

void setPrinterChooser(PrinterChooser c) {
    chooser() = std::move(c);
}

} // namespace fund::report
