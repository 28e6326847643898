#pragma once

// A print request read off a Qt printer: what a print dialog leaves on one,
// or a printer of the print system as it is set up, untouched by any dialog
// (the command line's print).

#include <QString>

#include "printing/print_request.h"

class QPrinter;

namespace korvel {

// What both systems' dialogs leave on a printer, read as a request: the
// print `printer` is set up for, into its output file when `intoFile`, as
// one PDF laid out on the printer's page and resolution; otherwise on the
// printer it names (none when it names none), laid out on that printer's
// page and resolution, with `choices` for it and its paper. The copies and
// pages are the dialog's to fill in. Throws GeneralError "Printer selected
// is not valid" for a file without a name or a printer that cannot be
// opened.
PrintRequest RequestFromPrinter(QPrinter& printer, bool intoFile, PrintChoices choices);

// The print system's default printer ("queue" or "queue/instance" on
// Linux); empty when it has none.
QString DefaultPrinterName();

// One copy on the printer `printerName` as the print system has it set up:
// its page, resolution and saved options, nothing chosen over them. Throws
// GeneralError "There is no default printer currently selected" for an
// empty name and "Printer selected is not valid" for a printer the print
// system does not know.
PrintRequest PrinterRequest(const QString& printerName);

// One copy into the PDF file `path` (absolute), laid out on the page and at
// the resolution Print to File gives when no printer is chosen.
PrintRequest PdfFileRequest(const QString& path);

}  // namespace korvel
