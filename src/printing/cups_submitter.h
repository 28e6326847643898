#pragma once

// The submission on Linux: jobs on a CUPS print scheduler's queue, sent
// through libcups, a PDF per job and each job checked against the
// scheduler's answer. Qt's own printer output hands its jobs to the
// scheduler without looking at the answer, so a refused job would be lost
// unseen. Nothing of libcups shows in this header.

#include "printing/print_submission.h"

namespace korvel {

// How long a submission waits for the print scheduler (libcups finds it:
// CUPS_SERVER, client.conf, or the local scheduler's socket).
struct SchedulerWaits {
    int connectMilliseconds = 5000;  // to reach the scheduler
    int answerSeconds = 30;          // for each answer or write, while nothing moves
};

class CupsSubmitter final : public PrintSubmitter {
public:
    explicit CupsSubmitter(SchedulerWaits waits = {}) : waits_(waits) {}

    // Lays out one copy as a PDF and connects to the scheduler, which tells
    // the options saved for the queue of `request.printer`; each copy is then
    // a job of its own on that queue, named `jobName`, holding that PDF and
    // carrying the same options: the printer's saved options as libcups
    // gives them for the queue and instance (the system's and the user's
    // lpoptions), with the request's choices over them (JobOptions). A paused
    // queue takes jobs (they wait in it).
    //
    // Throws GeneralError when the queue cannot be reached or a copy is not
    // taken; a job the scheduler created for the failed copy is cancelled
    // when the scheduler can still be asked (it holds no document otherwise
    // and prints nothing). The texts:
    // - "Printer selected is not valid": the scheduler has no such queue;
    // - "Printer <name> refused the job: <the scheduler's reason>" (an
    //   option or a value the printer does not take, too);
    // - "Cannot reach the print scheduler at <server>";
    // - "The print scheduler did not answer within <n> seconds";
    // - "The print scheduler closed the connection".
    CopySender Prepare(const TPrintBuffer& buffer, const PrintRequest& request,
                       const QString& jobName) override;

private:
    SchedulerWaits waits_;
};

}  // namespace korvel
