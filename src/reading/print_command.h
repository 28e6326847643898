#pragma once

// The Print command: the print buffer laid out on the printer chosen in the
// print dialog, once per requested copy.

#include <QStringList>

class QPrinter;
class QWidget;

namespace korvel {

class TPrintBuffer;

// Shows the print dialog for `printer`; true when the user confirms it.
class PrintDialogRunner {
public:
    virtual ~PrintDialogRunner() = default;
    virtual bool Run(QPrinter& printer, QWidget* parent) = 0;
};

// The platform's print dialog (QPrintDialog, default options: printer
// choice, copy count and printing to a PDF file). Remembers the printer and
// output file last confirmed, so the next Print offers them again.
class QtPrintDialogRunner : public PrintDialogRunner {
public:
    bool Run(QPrinter& printer, QWidget* parent) override;

private:
    QString printerName_;
    QString outputFileName_;
};

// Prints `copies` copies of `lines` on `printer`. A printer proper gets one
// single-copy job per copy; a printer that writes to a file gets one job
// holding all copies one after another, each starting on a new page, so no
// copy overwrites another. Throws GeneralError for an unusable printer
// (copies already finished stay printed).
void PrintCopies(const QStringList& lines, int copies, QPrinter& printer);

// The Print command. Throws GeneralError "Select a message to print" when no
// row is selected; otherwise shows the dialog and, unless it is cancelled or
// asks for no copies, prints a snapshot of the buffer taken before printing.
void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  QWidget* parent);

}  // namespace korvel
