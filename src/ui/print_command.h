#pragma once

// The Print command: the print dialog (PrintDialog1), then the print buffer
// printed as the dialog's answer asks (PrintAsRequested).

class QWidget;

namespace korvel {

class PrintDialogRunner;
class PrintSubmitter;
class TPrintBuffer;

// The Print command. Throws GeneralError "Select a message to print" when no
// row is selected; otherwise shows the dialog and, unless it is cancelled or
// asks for no copies, prints a snapshot of the buffer taken before the
// dialog showed, as the dialog asked (PrintAsRequested: into a PDF file, or
// through `submitter` on a printer, its jobs named after the buffer's source,
// PrintJobName). Throws what the dialog and the print throw.
void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  PrintSubmitter& submitter, QWidget* parent);

}  // namespace korvel
