#include "ui/print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace korvel {

bool SystemPrintDialogRunner::Run(QPrinter& printer, QWidget* parent) {
    if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
    if (!outputFileName_.isEmpty()) printer.setOutputFileName(outputFileName_);
    QPrintDialog dialog(&printer, parent);
    // Printing honours the printer or PDF file, the copy count and a page
    // range. Collation, the current page and the selection it would ignore
    // (copies print one after another, whole), and the page set-up stays the
    // printer's own.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName_ = printer.printerName();
    outputFileName_ = printer.outputFileName();
    return true;
}

}  // namespace korvel
