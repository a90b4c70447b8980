#include "platform/report/PrinterSetup.h"

#include "platform/i18n/Tr.h"
#include "platform/report/SharedPrinter.h"
#include "platform/ui/WindowModal.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QPrinterInfo>

namespace fund::report {
namespace {

PrinterChooser& chooser() {
    static PrinterChooser c;
    return c;
}

QPrintDialog* makeDialog(QWidget* parent) {
    auto* dialog = new QPrintDialog(&sharedPrinter(), parent);
    dialog->setObjectName(QStringLiteral("PRINTERSETUP"));
    dialog->setWindowTitle(fund::i18n::Tr::tr("Setup Printer"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog;
}

} // namespace

bool ChoosePrinter(QWidget* parent) {
    QPrinter& printer = sharedPrinter();
    if (chooser()) {
        return chooser()(printer);
    }
    // a parent that goes while the dialog runs takes the dialog with it
    QPointer<QPrintDialog> dialog = makeDialog(parent);
    const int result = ui::WindowModal::exec(*dialog, parent);
    delete dialog;
    return result == QDialog::Accepted; // the dialog writes the choice into the printer
}

void OpenPrinterSetup(QWidget* parent) {
    static QPointer<QPrintDialog> open;
    if (chooser()) {
        chooser()(sharedPrinter());
        return;
    }
    if (!open) {
        open = makeDialog(parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
        // nothing waits for it: every window stays usable, and printing uses the printer as it
        // was set until OK gives it the new choice
        open->setWindowModality(Qt::NonModal);
        QObject::connect(open, &QDialog::finished, open, &QObject::deleteLater);
    }
    open->show();
    open->raise();
    open->activateWindow();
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
