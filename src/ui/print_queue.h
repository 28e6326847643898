#pragma once

// Jobs on a print scheduler's queue: a PDF sent as one job per copy through
// libcups, each job checked against the scheduler's answer. Qt's own printer
// output hands its jobs to the scheduler without looking at the answer, so a
// refused job would be lost unseen.

#include <QByteArray>
#include <QString>

namespace korvel {

// How long a submission waits for the print scheduler (libcups finds it:
// CUPS_SERVER, client.conf, or the local scheduler's socket).
struct SchedulerWaits {
    int connectMilliseconds = 5000;  // to reach the scheduler
    int answerSeconds = 30;          // for each answer or write, while nothing moves
};

// Sends `pdf` to the queue `printer` ("queue" or "queue/instance", as the
// print dialog names it) as `copies` jobs, one after another and each of a
// single copy, named `jobName`. Returns once the scheduler has taken the last
// one; what happens to a job after that (a jam, a filter error) is the
// scheduler's business. A paused queue takes jobs (they wait in it).
//
// Throws GeneralError when a copy is not taken. Copies taken before it stay
// in the queue; a job the scheduler created for the failed copy is cancelled
// when the scheduler can still be asked (it holds no document otherwise and
// prints nothing). The texts:
// - "Printer selected is not valid": the scheduler has no such queue;
// - "Printer <name> refused the job: <the scheduler's reason>";
// - "Cannot reach the print scheduler at <server>";
// - "The print scheduler did not answer within <n> seconds";
// - "The print scheduler closed the connection";
// each preceded by "Only <k> of <n> copies were sent: " when k > 0 were.
void SubmitToScheduler(const QString& printer, const QByteArray& pdf, const QString& jobName,
                       int copies, const SchedulerWaits& waits = {});

}  // namespace korvel
