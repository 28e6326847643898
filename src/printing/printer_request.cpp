/*
 * Reads a configured QPrinter into a PrintRequest. PrinterRequest and PdfFileRequest each set up a
 * short-lived printer and hand it on with empty choices, so one function fills in every request
 * here; copies and pages keep their defaults.
 */
#include "printing/printer_request.h"

#include <utility>

#include <QPrinter>
#include <QPrinterInfo>

#include "mailstore/errors.h"
#include "printing/texts.h"

namespace korvel {

PrintRequest RequestFromPrinter(QPrinter& printer, bool intoFile, PrintChoices choices) {
    PrintRequest request;
    if (intoFile) {
        if (printer.outputFileName().isEmpty()) throw GeneralError(kInvalidPrinter);
        request.pdfFile = printer.outputFileName();
        request.pdfVersion = printer.pdfVersion();
        request.title = printer.docName();
    } else if (!printer.printerName().isEmpty()) {
        // Precedes the pageLayout() reads below, which would otherwise carry a full-page mode into
        // the request.
        printer.setFullPage(false);
        if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
        request.printer = printer.printerName();
        request.choices = std::move(choices);
        // Comes after the move, so the printer's page size replaces any media passed in.
        request.choices.media = printer.pageLayout().pageSize().key();
    }
    // With neither a file nor a printer name, request.printer is still empty here, which
    // PrintAsRequested later rejects.
    request.layout = printer.pageLayout();
    request.resolution = printer.resolution();
    request.creator = printer.creator();
    return request;
}

QString DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

PrintRequest PrinterRequest(const QString& printerName) {
    if (printerName.isEmpty()) throw GeneralError(kNoDefaultPrinter);
    const QPrinterInfo info = QPrinterInfo::printerInfo(printerName);
    if (info.isNull()) throw GeneralError(kInvalidPrinter);
    QPrinter printer(info, QPrinter::HighResolution);
    return RequestFromPrinter(printer, false, {});
}

PrintRequest PdfFileRequest(const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return RequestFromPrinter(printer, true, {});
}

}  // namespace korvel
