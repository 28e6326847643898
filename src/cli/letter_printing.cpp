/*
 * Prints letters in two stages: the destination is settled and the letters are laid out, each in
 * its own buffer, before any output starts. Both ways out then take the layouts through the
 * pointers in laidOut, either into one PDF file saved by a single call or as a separate submission
 * for each letter. An unreadable letter is reported and left out, while a destination that cannot
 * be had or a PDF that cannot be saved ends the command with CommandFailure.
 */
#include "cli/letter_printing.h"

#include <deque>
#include <memory>
#include <vector>

#include "cli/letter_print.h"
#include "cli/letters.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "printing/pdf_output.h"
#include "printing/print_request.h"
#include "printing/print_submission.h"
#include "printing/printer_request.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

int DrawingLetterPrinter::Print(CommandContext& context, const LetterPrintJob& job) const {
    // Where the print goes, settled before any letter is read: a printer
    // that is not there is one failure, not one for each letter.
    PrintRequest request;
    // Stays empty until the destination has a name, so a failure to find the default printer gives
    // the reason alone; once it is set, say to P, the message reads "P: reason".
    QString where;
    try {
        if (job.pdfFile) {
            where = PathFromBytes(context.UserPath(*job.pdfFile));
            request = PdfFileRequest(where);
        } else {
            const QString printer = job.printer ? *job.printer : DefaultPrinterName();
            where = printer;
            request = PrinterRequest(printer);
        }
    } catch (const GeneralError& error) {
        // What could not be had is named, when it has a name.
        const QString reason = QString::fromStdString(error.what());
        throw CommandFailure(where.isEmpty() ? reason
                                             : QStringLiteral("%1: %2").arg(where, reason));
    }
    request.copies = job.copies;

    const MailFolder folder = context.OpenMailDirectory();
    const int viewportWidth = OpenedPaneViewportWidth();
    // A deque because laidOut points into it: adding or removing at the back keeps the other
    // elements' addresses valid, where a vector could move them as it grows.
    std::deque<TPrintBuffer> buffers;
    std::vector<const TPrintBuffer*> laidOut;
    for (const std::string& name : NamedLetters(context, folder, job.letters)) {
        TPrintBuffer& buffer = buffers.emplace_back();
        try {
            FillWithLetter(buffer, ReadLetter(folder.directory, name), name, viewportWidth);
        } catch (const LetterUnreadable& error) {
            context.FailLetter(name, QString::fromStdString(error.what()));
            // The failed buffer is still the last one and not yet in laidOut, so no pointer is
            // left dangling.
            buffers.pop_back();
            continue;
        }
        laidOut.push_back(&buffer);
    }
    if (laidOut.empty()) return kExitFailed;

    if (!request.pdfFile.isEmpty()) {
        // The file's title, as a printer's job is named.
        request.title = PrintJobName(laidOut.size() == 1 ? laidOut.front()->Source() : QString());
        // One file or none: a failure leaves an older file as it was.
        try {
            SavePdfFile(laidOut, request,
                        job.replacePdf ? ExistingFile::Replace : ExistingFile::Refuse);
        } catch (const PdfFileError& error) {
            throw CommandFailure(PdfNotSaved(QString::fromStdString(error.what()),
                                             QString::fromStdString(error.Reason())));
        } catch (const GeneralError& error) {
            throw CommandFailure(QString::fromStdString(error.what()));
        }
        context.Out().Write(PdfWritten(static_cast<qsizetype>(laidOut.size()), where));
        return kExitOk;
    }
    const std::unique_ptr<PrintSubmitter> submitter = PlatformPrintSubmitter();
    for (const TPrintBuffer* buffer : laidOut) {
        try {
            PrintAsRequested(*buffer, request, *submitter, PrintJobName(buffer->Source()));
        } catch (const GeneralError& error) {
            context.FailLetter(PathToBytes(buffer->Source()), QString::fromStdString(error.what()));
            // The letters after this one are still submitted, and this one gets no success line.
            continue;
        }
        context.Out().Write(LetterPrinted(buffer->Source(), job.copies, where));
    }
    return kExitOk;
}

}  // namespace korvel
