#include "printing/print_request.h"

#include "mailstore/errors.h"
#include "printing/pdf_output.h"
#include "printing/print_submission.h"
#include "printing/texts.h"

namespace korvel {

namespace {

// The copies one after another, each a job of its own: the first that is
// not taken ends the print, and its error says how many were.
void PrintOnPrinter(const TPrintBuffer& buffer, const PrintRequest& request,
                    PrintSubmitter& submitter, const QString& jobName) {
    if (request.printer.isEmpty()) throw GeneralError(kNoDefaultPrinter);
    int sent = 0;
    try {
        const CopySender sendCopy = submitter.Prepare(buffer, request, jobName);
        for (; sent < request.copies; ++sent) sendCopy();
    } catch (const GeneralError& error) {
        if (sent == 0) throw;
        throw GeneralError(OnlySomeCopiesSent(sent, request.copies, error.what()));
    }
}

}  // namespace

void PrintAsRequested(const TPrintBuffer& buffer, const PrintRequest& request,
                      PrintSubmitter& submitter, const QString& jobName) {
    // All copies as one PDF, saved by SavePdfFile, which checks every write:
    // a PDF printer of Qt's own reports no failed write (a full disk leaves a
    // cut-off file and a job that claims success).
    if (!request.pdfFile.isEmpty())
        SavePdfFile(buffer, request);
    else
        PrintOnPrinter(buffer, request, submitter, jobName);
}

}  // namespace korvel
