#pragma once

// Requests as the tests make them, and a stand-in for the print dialog that
// answers with one: printing into a PDF file, or on a printer, with a copy
// count, counting how often it was shown. And Qt's print dialog found on the
// screen, for tests that answer it.

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

#include "printing/print_request.h"
#include "ui/print_dialog.h"

namespace korvel::test {

// The page the tests' prints are laid out on: A4, upright, with margins of
// 10 points, at 1200 dots per inch (a printer's high resolution).
inline PrintRequest RequestOnTestPage(int copies) {
    PrintRequest request;
    request.copies = copies;
    request.layout =
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10));
    request.resolution = 1200;
    return request;
}

// `copies` copies into the PDF file `file`.
inline PrintRequest PdfRequest(const QString& file, int copies = 1) {
    PrintRequest request = RequestOnTestPage(copies);
    request.pdfFile = file;
    return request;
}

// `copies` copies on the printer `printer`.
inline PrintRequest PrinterRequest(const QString& printer, int copies = 1) {
    PrintRequest request = RequestOnTestPage(copies);
    request.printer = printer;
    return request;
}

class FakePrintDialog final : public PrintDialogRunner {
public:
    explicit FakePrintDialog(QString pdf = {}) : file(std::move(pdf)) {}
    std::optional<PrintRequest> Run(QWidget*) override {
        ++runs;
        if (whileOpen) whileOpen();
        if (!accept) return std::nullopt;
        return printer.isEmpty() ? PdfRequest(file, copies) : PrinterRequest(printer, copies);
    }
    QString file;
    QString printer;  // a printer to print on instead of the file
    int copies = 1;
    bool accept = true;  // false: the user cancels
    int runs = 0;
    std::function<void()> whileOpen;  // what happens while the dialog is up
};

// Qt's print dialog shown on the screen; null when none is.
inline QPrintDialog* ShownPrintDialog() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QPrintDialog*>(window); shown && shown->isVisible())
            return shown;
    return nullptr;
}

// The controls of Qt's print dialog that a user fills in to print,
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
