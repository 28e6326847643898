/*
 * Reads a set-up QPrinter into a PrintRequest, for a PDF file or a named printer; copies and pages
 * are left to the caller.
 */
#include "ui/print_dialog.h"

#include <utility>

#include <QPrinter>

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
        // Set before the layout is read below, so that layout keeps the page margins in force.
        printer.setFullPage(false);
        if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
        request.printer = printer.printerName();
        request.choices = std::move(choices);
        // Follows the move, which would otherwise overwrite it: the paper comes from the printer's
        // page.
        request.choices.media = printer.pageLayout().pageSize().key();
    }
    request.layout = printer.pageLayout();
    request.resolution = printer.resolution();
    request.creator = printer.creator();
    return request;
}

}  // namespace korvel
