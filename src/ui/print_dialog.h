#pragma once

// The print dialog the Print command shows (PrintDialog1).

#include <QString>

class QPrinter;
class QWidget;

namespace korvel {

// Shows the print dialog for `printer`; true when the user confirms it.
class PrintDialogRunner {
public:
    virtual ~PrintDialogRunner() = default;
    virtual bool Run(QPrinter& printer, QWidget* parent) = 0;
};

// The platform's print dialog, offering what printing honours: the printer
// or a PDF file, the copy count and a range of pages, and what the platform
// offers for the printer (its properties, duplex). Remembers the printer and
// output file last confirmed, so the next Print offers them again. Qt's own
// dialog on Linux; on Windows the system's print dialog, whose "Print to
// file" asks afterwards for the PDF file's name, offering the last one.
class SystemPrintDialogRunner : public PrintDialogRunner {
public:
    bool Run(QPrinter& printer, QWidget* parent) override;

private:
    QString printerName_;
    QString outputFileName_;
};

}  // namespace korvel
