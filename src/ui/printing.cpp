#include "ui/printing.h"

#include <QPrintDialog>
#include <QPrinter>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "reading/print_job.h"
#include "ui/print_queue.h"
#include "ui/texts.h"

namespace korvel {

namespace {

bool WritesToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

// The pages the printer asks for; empty for all of them. The dialog offers
// all pages or a range; any other print range is refused rather than
// printed as something else.
QPageRanges PagesAsked(const QPrinter& printer) {
    switch (printer.printRange()) {
        case QPrinter::AllPages:
            return {};
        case QPrinter::PageRange:
            return printer.pageRanges();
        default:
            throw GeneralError(kPrintAllOrRange);
    }
}

// All copies into the printer's output file, as one PDF laid out on the
// printer's page and resolution. Qt's own PDF output reports no failed write
// (a full disk leaves a cut-off file and a job that claims success), so the
// PDF is written by PrintIntoPdf, which checks every write.
void PrintIntoFile(const TPrintBuffer& buffer, int copies, const QPrinter& printer,
                   const QPageRanges& pages) {
    if (printer.outputFileName().isEmpty()) throw GeneralError(kInvalidPrinter);
    PdfFile pdf;
    pdf.name = printer.outputFileName();
    pdf.layout = printer.pageLayout();
    pdf.resolution = printer.resolution();
    pdf.version = printer.pdfVersion();
    pdf.title = printer.docName();
    pdf.creator = printer.creator();
    PrintIntoPdf(buffer, copies, pages, pdf);
}

// One single-copy job per copy on a printer proper: the copy is laid out
// once, as a PDF on the printer's page and resolution, and each job sends it
// to the print scheduler, which must take it.
void PrintOnPrinter(const TPrintBuffer& buffer, int copies, QPrinter& printer,
                    const QPageRanges& pages, const QString& jobName, const SchedulerWaits& waits) {
    if (printer.printerName().isEmpty()) throw GeneralError(kNoDefaultPrinter);
    printer.setFullPage(false);
    if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
    PdfFile pdf;
    pdf.layout = printer.pageLayout();
    pdf.resolution = printer.resolution();
    pdf.title = jobName;
    pdf.creator = printer.creator();
    const QByteArray document = PrintIntoPdfData(buffer, pages, pdf);
    SubmitToScheduler(printer.printerName(), document, jobName, copies, waits);
}

}  // namespace

bool QtPrintDialogRunner::Run(QPrinter& printer, QWidget* parent) {
    if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
    if (!outputFileName_.isEmpty()) printer.setOutputFileName(outputFileName_);
    QPrintDialog dialog(&printer, parent);
    // Printing honours the printer or PDF file, the copy count and a page
    // range. Collation, the current page and the selection it would ignore
    // (copies print one after another, whole), and the page set-up stays the
    // printer's own.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName_ = printer.printerName();
    outputFileName_ = printer.outputFileName();
    return true;
}

void PrintCopies(const TPrintBuffer& buffer, int copies, QPrinter& printer, const QString& jobName,
                 const SchedulerWaits& waits) {
    const QPageRanges pages = PagesAsked(printer);
    printer.setCopyCount(1);
    if (WritesToFile(printer))
        PrintIntoFile(buffer, copies, printer, pages);
    else
        PrintOnPrinter(buffer, copies, printer, pages, jobName, waits);
}

void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  QWidget* parent) {
    if (!rowSelected) throw GeneralError(kSelectMessageToPrint);
    // A snapshot: nothing shown meanwhile reaches this print.
    TPrintBuffer snapshot;
    snapshot.ReplaceWith(buffer.Lines(), buffer.Source());
    const QString jobName = PrintJobName(snapshot.Source());
    QPrinter printer(QPrinter::HighResolution);
    if (!dialog.Run(printer, parent)) return;
    const int copies = printer.copyCount();
    if (copies <= 0) return;
    PrintCopies(snapshot, copies, printer, jobName);
}

}  // namespace korvel
