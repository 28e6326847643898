#pragma once

// What Qt's print dialog leaves on its printer once confirmed, read as a
// request: the Linux print dialog's own (print_dialog_posix.cpp), and there
// for its tests. All that Korvel knows of Qt's CUPS print engine is here.

#include "printing/print_request.h"

class QPrinter;

namespace korvel {

// The print `printer` is set up for, once Qt's print dialog was confirmed
// on it: a PDF file (the printer's output file), or the printer it names,
// with the copies, the pages asked for (all, a range, or a list of pages
// typed for a printer), the printer's page and resolution, and the choices
// the dialog left on it for a printer: the sides, grey, the paper, and the
// options of the printer's Properties as Qt's CUPS print engine keeps them,
// without those the dialog sets whatever the user does.
//
// Throws GeneralError:
// - "Print all pages or a range of pages" for any other print range (the
//   current page, the selection), which printing does not honour;
// - "Printer selected is not valid" for a printer that writes into a file
//   without a name, or a printer that cannot be opened.
PrintRequest RequestFromQtDialog(QPrinter& printer);

}  // namespace korvel
