#pragma once

// Stands in for the print dialog: confirms printing into a PDF file, or on a
// printer, with a copy count, and counts how often it was shown. And the
// platform's print dialog found on the screen, for tests that answer it.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QPrinter>
#include <QString>

#include "ui/print_dialog.h"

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

// The controls of the platform's print dialog that a user fills in to print,
// found by their object names.
struct PrintDialogControls {
    explicit PrintDialogControls(const QPrintDialog& dialog)
        : printers(dialog.findChild<QComboBox*>("printers")),
          file(dialog.findChild<QLineEdit*>("filename")),
          range(dialog.findChild<QAbstractButton*>("printRange")),
          from(dialog.findChild<QSpinBox*>("from")),
          to(dialog.findChild<QSpinBox*>("to")),
          copies(dialog.findChild<QSpinBox*>("copies")),
          buttons(dialog.findChild<QDialogButtonBox*>()) {}

    // False when the dialog lacks one of them.
    bool Complete() const { return printers && file && range && from && to && copies && buttons; }
    // Asks for the pages `first` to `last` of each copy.
    void PickPages(int first, int last) const {
        range->setChecked(true);
        from->setValue(first);
        to->setValue(last);
    }
    // Presses Print.
    void Confirm() const { buttons->button(QDialogButtonBox::Ok)->click(); }

    QComboBox* printers;
    QLineEdit* file;  // the PDF file's name
    QAbstractButton* range;
    QSpinBox* from;
    QSpinBox* to;
    QSpinBox* copies;
    QDialogButtonBox* buttons;
};

}  // namespace korvel::test
