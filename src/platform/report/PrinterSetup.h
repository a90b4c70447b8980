#pragma once

// The printer setup dialog on the shared printer, used by the frame's "Установка принтера"
// and by printing when no printer is usable. Tests replace the dialog by a chooser of their
// own.

#include <functional>

class QPrinter;
class QWidget;

namespace fund::report {

// Shows the system's printer dialog (printing to a PDF file offered) on the shared printer,
// modal to `parent`'s window only, and waits for it: printing goes on with the choice. True
// when the operator chose a printer.
bool ChoosePrinter(QWidget* parent = nullptr);

// The frame's printer setup: the same dialog, blocking no window while it is open (a second
// call brings the open one to the front); the choice goes to the shared printer on OK.
void OpenPrinterSetup(QWidget* parent);

// Whether `printer` can take a job as it is set: a PDF file printer with a file name, or an
// installed printer.
bool printerReady(const QPrinter& printer);

// For tests: what ChoosePrinter does instead of the dialog; an empty one restores the dialog.
using PrinterChooser = std::function<bool(QPrinter& printer)>;
void setPrinterChooser(PrinterChooser chooser);

} // namespace fund::report
