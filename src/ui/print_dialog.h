#pragma once

// The print dialog the Print command shows (PrintDialog1).

#include <optional>

#include <QString>

#include "printing/print_request.h"

class QWidget;

namespace korvel {

// Shows the print dialog and answers with the print the user asked for.
class PrintDialogRunner {
public:
    virtual ~PrintDialogRunner() = default;
    // The print confirmed in the dialog shown over `parent`; none when the
    // user cancels it. Throws GeneralError when what was chosen cannot be
    // printed (no printer at all, one that cannot be opened, pages asked for
    // in a way printing does not honour).
    virtual std::optional<PrintRequest> Run(QWidget* parent) = 0;
};

// The platform's print dialog, offering what printing honours: the printer
// or a PDF file, the copy count and a range of pages, and what the platform
// offers for the printer (its properties, duplex). Remembers the printer and
// output file last confirmed, so the next Print offers them again. Qt's own
// dialog on Linux (print_dialog_posix.cpp); on Windows the system's print
// dialog, whose "Print to file" asks afterwards for the PDF file's name,
// offering the last one (print_dialog_windows.cpp).
class SystemPrintDialogRunner final : public PrintDialogRunner {
public:
    std::optional<PrintRequest> Run(QWidget* parent) override;

private:
    QString printerName_;
    QString outputFileName_;
};

// Windows: the PDF file's name once the print dialog had "Print to file"
// ticked (that dialog names no file), asked with Windows' own save dialog,
// which offers `lastFile`, or else print.pdf among the user's documents; a
// file already there is replaced only after the dialog has asked. Empty when
// the user cancels; throws GeneralError when the dialog cannot be shown.
// (print_dialog_windows.cpp; Qt's dialog on Linux asks for the file itself.)
QString AskForOutputFile(QWidget* parent, const QString& lastFile);

}  // namespace korvel
