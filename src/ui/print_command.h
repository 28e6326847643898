#pragma once

// The Print command: the print dialog (PrintDialog1), then the print buffer
// printed on the printer or into the PDF file chosen there, once per copy.

#include <QString>

#include "ui/texts.h"

class QPrinter;
class QWidget;

namespace korvel {

class PrintDialogRunner;
class PrintSubmitter;
class TPrintBuffer;

// Prints `copies` copies of `buffer` as `printer` is set up: a printer proper
// gets them through `submitter`, one single-copy job per copy, named
// `jobName`, each carrying what the dialog chose for the printer (sides,
// grey, paper, the printer's properties) over the printer's saved options; a
// printer that writes to a file gets one PDF holding all copies one after
// another, each starting on a new page (see SavePdfFile). Each copy holds
// the pages of the print range (all pages, or the pages asked for, numbered
// from 1 in each copy).
//
// Throws GeneralError:
// - for a printer: "There is no default printer currently selected" when
//   none is chosen, "Printer selected is not valid" when it cannot be opened,
//   or when a file is to be written but no file name was given; the errors
//   of the submitter when a copy is not taken (copies taken before it stay
//   in the queue);
// - for a file: the errors of SavePdfFile;
// - "The message has only <n> pages" when the range holds none of the
//   message's pages (nothing is printed);
// - "Print all pages or a range of pages" for any other print range (the
//   current page, the selection), which printing does not honour.
void PrintCopies(const TPrintBuffer& buffer, int copies, QPrinter& printer,
                 PrintSubmitter& submitter, const QString& jobName = PrintJobName({}));

// The Print command. Throws GeneralError "Select a message to print" when no
// row is selected; otherwise shows the dialog and, unless it is cancelled or
// asks for no copies, prints a snapshot of the buffer taken before printing
// through `submitter`, its jobs named after the buffer's source
// (PrintJobName).
void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  PrintSubmitter& submitter, QWidget* parent);

}  // namespace korvel
