/*
 * Takes one print from the selection check to the output, working on a copy of the buffer because
 * the dialog comes in between. The job name is taken from that copy too, so name and text belong
 * together.
 */
#include "ui/print_command.h"

#include <optional>

#include "mailstore/errors.h"
#include "printing/print_request.h"
#include "printing/texts.h"
#include "reading/print_buffer.h"
#include "ui/print_dialog.h"
#include "ui/texts.h"

namespace korvel {

void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  PrintSubmitter& submitter, QWidget* parent) {
    if (!rowSelected) throw GeneralError(kSelectMessageToPrint);
    // A snapshot: nothing shown meanwhile reaches this print.
    TPrintBuffer snapshot;
    snapshot.ReplaceWith(buffer.Lines(), buffer.Source());
    const QString jobName = PrintJobName(snapshot.Source());
    const std::optional<PrintRequest> request = dialog.Run(parent);
    // Cancelling and asking for zero copies both end quietly, without an error.
    if (!request || request->copies <= 0) return;
    PrintAsRequested(snapshot, *request, submitter, jobName);
}

}  // namespace korvel
