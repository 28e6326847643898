#pragma once

// The submission on Windows: each copy drawn on the printer through Windows'
// own printing (the print engine of Qt's Windows printer, which speaks GDI
// to the printer's driver), as a job of its own in the printer's queue.

#include "printing/print_submission.h"

namespace korvel {

class WindowsSubmitter final : public PrintSubmitter {
public:
    // Prints `job.copies` jobs of a single copy each, one after another, on
    // the printer `job.printer`, each named `job.name` and laid out on the
    // job's page and resolution as the PDF would be; the dialog's choices of
    // sides and grey go to the printer's driver, and the page size with the
    // layout. The options of a CUPS queue (`job.choices.dialogOptions`) have
    // no meaning here.
    //
    // Throws GeneralError when a copy cannot be printed; copies printed
    // before it stay in the queue:
    // - "Printer selected is not valid": no such printer (any more);
    // - "Printer <name> refused the job: <reason>" when the job cannot be
    //   started or finished;
    // each preceded by "Only <k> of <n> copies were sent: " when k > 0 were.
    void Submit(const TPrintBuffer& buffer, const PrintJob& job) override;
};

}  // namespace korvel
