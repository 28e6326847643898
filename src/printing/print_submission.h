#pragma once

// Sending a print to a printer through the platform's print system. One
// interface; the build picks one implementation per platform (on Linux
// CupsSubmitter, cups_submitter.h, which speaks to the CUPS scheduler; on
// Windows print_submission_windows.cpp, Windows' own printing).
// PrintAsRequested (print_request.h) is its one user: the commands and
// windows hand it a PrintRequest.

#include <functional>
#include <memory>

#include <QString>

#include "printing/print_request.h"
#include "reading/print_buffer.h"

namespace korvel {

// Sends one more copy of a print made ready by PrintSubmitter::Prepare, as a
// job of its own. Returns once the print system has taken it; what happens
// to the job after that (a jam) is the print system's business. Throws
// GeneralError when the copy is not taken; the copy then leaves nothing
// behind.
using CopySender = std::function<void()>;

class PrintSubmitter {
public:
    virtual ~PrintSubmitter() = default;

    // Makes ready the print of `buffer` on the printer `request.printer`, in
    // jobs named `jobName`, laid out on the request's page and resolution
    // and holding the request's pages: what is done once for all copies
    // (laying a copy out, reaching the printer). Returns what sends a copy,
    // which PrintAsRequested calls once per copy; `buffer` must outlive it.
    // Throws GeneralError when the print cannot be laid out ("The message
    // has only <n> pages") or the printer cannot be reached.
    virtual CopySender Prepare(const TPrintBuffer& buffer, const PrintRequest& request,
                               const QString& jobName) = 0;
};

// The submission of the print system the program is built for, with its
// default set-up.
std::unique_ptr<PrintSubmitter> PlatformPrintSubmitter();

}  // namespace korvel
