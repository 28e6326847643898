#pragma once

// The Print command: the print dialog (PrintDialog1), then the print buffer
// printed on the printer or into the PDF file chosen there, once per copy.

#include <QStringList>

#include "ui/print_queue.h"
#include "ui/texts.h"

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

// The platform's print dialog (QPrintDialog), offering what printing
// honours: the printer or a PDF file, the copy count and a range of pages.
// Remembers the printer and output file last confirmed, so the next Print
// offers them again.
class QtPrintDialogRunner : public PrintDialogRunner {
public:
    bool Run(QPrinter& printer, QWidget* parent) override;

private:
    QString printerName_;
    QString outputFileName_;
};

// Prints `copies` copies of `buffer` as `printer` is set up: a printer proper
// gets one single-copy job per copy, named `jobName`, each sent to the print
// scheduler, which must take it before the next is sent (see
// SubmitToScheduler; `waits` bounds the waits for it); a printer that writes
// to a file gets one PDF holding all copies one after another, each starting
// on a new page (see PrintIntoPdf). Each copy holds the pages of the print
// range (all pages, or the page range, numbered from 1 in each copy).
//
// Throws GeneralError:
// - for a printer: "There is no default printer currently selected" when
//   none is chosen, "Printer selected is not valid" when it cannot be opened
//   or the scheduler has no such queue, or when a file is to be written but
//   no file name was given; the errors of SubmitToScheduler when a copy is
//   not taken (copies taken before it stay in the queue);
// - for a file: the errors of PrintIntoPdf;
// - "The message has only <n> pages" when the range holds none of the
//   message's pages (nothing is printed);
// - "Print all pages or a range of pages" for any other print range (the
//   current page, the selection), which printing does not honour.
void PrintCopies(const TPrintBuffer& buffer, int copies, QPrinter& printer,
                 const QString& jobName = PrintJobName({}), const SchedulerWaits& waits = {});

// The Print command. Throws GeneralError "Select a message to print" when no
// row is selected; otherwise shows the dialog and, unless it is cancelled or
// asks for no copies, prints a snapshot of the buffer taken before printing,
// its jobs named after the buffer's source (PrintJobName).
void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  QWidget* parent);

}  // namespace korvel
