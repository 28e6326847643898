#pragma once

// Stands in for the print dialog: confirms printing into a PDF file, or on a
// printer, with a copy count, and counts how often it was shown. And the
// platform's print dialog found on the screen, for tests that answer it.

#include <functional>

#include <QApplication>
#include <QPrintDialog>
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

// The platform's print dialog shown on the screen; null when none is.
inline QPrintDialog* ShownPrintDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QPrintDialog*>(window); shown && shown->isVisible())
            return shown;
    return nullptr;
}

}  // namespace korvel::test
