#pragma once

// Stands in for the print dialog: confirms printing into a PDF file with a
// copy count, and counts how often it was shown.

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
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setCopyCount(copies);
        if (whileOpen) whileOpen();
        return accept;
    }
    QString file;
    int copies = 1;
    bool accept = true;  // false: the user cancels
    int runs = 0;
    std::function<void()> whileOpen;  // what happens while the dialog is up
};

}  // namespace korvel::test
