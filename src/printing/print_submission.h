#pragma once

// Sending a print to a printer through the platform's print system. One
// interface; the build picks one implementation per platform (on Linux
// CupsSubmitter, cups_submitter.h, which speaks to the CUPS scheduler). The
// commands and windows only see this interface.

#include <memory>

#include <QPageLayout>
#include <QPageRanges>
#include <QString>

#include "printing/print_options.h"
#include "reading/print_buffer.h"

namespace korvel {

// One print on a printer, as the print dialog set it up.
struct PrintJob {
    // As the dialog names the printer: "queue", or "queue/instance" for an
    // instance of it (its own saved options).
    QString printer;
    // The name the jobs carry ("Korvel - 0010.msg").
    QString name;
    // Sent as this many jobs of a single copy each, one after another.
    int copies = 1;
    // The pages of each copy (numbered from 1); empty: all.
    QPageRanges pages;
    // The page and resolution the copies are laid out on.
    QPageLayout layout;
    int resolution = 1200;
    QString creator;
    // What the user chose in the dialog for the printer.
    PrintChoices choices;
};

class PrintSubmitter {
public:
    virtual ~PrintSubmitter() = default;

    // Prints `buffer` as `job` says. Returns once the print system has taken
    // the last copy; what happens to a job after that (a jam) is the print
    // system's business. Throws GeneralError when the print cannot be laid
    // out ("The message has only <n> pages") or a copy is not taken (then
    // the copies taken before it stay; the error says how many, and the one
    // refused leaves nothing behind).
    virtual void Submit(const TPrintBuffer& buffer, const PrintJob& job) = 0;
};

// The submission of the print system the program is built for, with its
// default set-up.
std::unique_ptr<PrintSubmitter> PlatformPrintSubmitter();

}  // namespace korvel
