#pragma once

// Stands in for the print dialog: confirms printing into a PDF file, or on a
// printer, with a copy count, and counts how often it was shown.

#include <functional>

#include <QPrinter>
#include <QString>

#include "ui/printing.h"

namespace korvel::test {

class FakePrintDialog final : public PrintDialogRunner {
public:
    explicit FakePrintDialog(QString pdf = {}) : file(std::move(pdf)) {}
    bool Run(QPrinter& printer, QWidget*) override {
        ++runs;
        if (this->printer.isEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
        } else {
            printer.setOutputFormat(QPrinter::NativeFormat);
            printer.setPrinterName(this->printer);
        }
        printer.setCopyCount(copies);
        if (whileOpen) whileOpen();
        return accept;
    }
    QString file;
    QString printer;  // a printer to print on instead of the file
    int copies = 1;
    bool accept = true;  // false: the user cancels
    int runs = 0;
    std::function<void()> whileOpen;  // what happens while the dialog is up
};

}  // namespace korvel::test
