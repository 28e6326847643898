#pragma once

// A print scheduler of the test's own, started in a private temporary folder
// by the one launcher every test's scheduler has (print-scheduler.sh, which
// says what it is), and driven through libcups: queues added and changed,
// jobs read back. A queue is raw (it takes any document as it is) or has a
// driver of the scheduler's own (a PPD, as lpadmin -m gives one).

#include <optional>

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// libcups's connection and request, named as its headers name them, so that
// this header needs none of them. The tags are libcups's own.
struct _http_s;  // NOLINT(bugprone-reserved-identifier): libcups's name
struct _ipp_s;   // NOLINT(bugprone-reserved-identifier): libcups's name
using http_t = _http_s;
using ipp_t = _ipp_s;

namespace korvel::test {

class PrintScheduler {
public:
    struct Options {
        // Active jobs a queue may hold; 0: no limit. With a paused queue, the
        // job after the last allowed one is refused ("Quota limit reached").
        int maxJobsPerQueue = 0;
    };

    // One job as the scheduler knows it.
    struct Job {
        int id = 0;
        QString name;      // job-name
        int copies = 0;    // the copies asked for (0: not given)
        QString state;     // "pending", "completed", ...
        QString document;  // the submitted document's file in the spool
    };

    // Starts the scheduler and waits until it answers (Error() says why when
    // it did not). Points this process's print clients (libcups, so also
    // Qt's print support) at it until it is destroyed.
    explicit PrintScheduler(Options options);
    PrintScheduler() : PrintScheduler(Options{}) {}
    // Stops the scheduler, whatever state it is in, gives this process's
    // clients back the scheduler they had before, and removes the folder.
    ~PrintScheduler();
    PrintScheduler(const PrintScheduler&) = delete;
    PrintScheduler& operator=(const PrintScheduler&) = delete;

    // Empty when the scheduler runs; otherwise what went wrong.
    const QString& Error() const { return error_; }
    // The socket clients reach it on.
    QString Socket() const;

    // Queue administration over IPP. Each returns an empty string or the
    // scheduler's refusal.
    QString AddQueue(const QString& name, const QString& description = {});
    // A queue with the PPD `ppd` of the scheduler's drivers
    // ("drv:///sample.drv/generic.ppd"), its defaults (PPD option name ->
    // choice, such as an installable option) set as lpadmin -o sets them.
    QString AddQueue(const QString& name, const QString& ppd,
                     const QMap<QString, QString>& defaults);
    QString SetDefault(const QString& name);
    QString Reject(const QString& name);  // takes no more jobs
    QString Pause(const QString& name);   // takes jobs, prints none
    QString Delete(const QString& name);

    // Every job of the queue, finished or not, oldest first.
    QList<Job> Jobs(const QString& queue);
    // The attributes the scheduler keeps with the job `id` (its options
    // among them: "sides" -> "two-sided-long-edge"), as ipptool shows them;
    // empty when it has no such job.
    QMap<QString, QString> JobAttributes(int id);

    // Stops answering (the process is stopped: connections are still made,
    // nothing is read) until Thaw.
    void Freeze();
    void Thaw();
    // Stops the scheduler now: its socket goes away.
    void Stop();

private:
    QString Request(ipp_t* request, const QString& queue);
    ipp_t* NewRequest(int operation, const QString& queue) const;

    QTemporaryDir dir_;
    QProcess process_;
    QString error_;
    std::optional<QByteArray> previousServer_;  // CUPS_SERVER before, if set
    bool pointed_ = false;                      // CUPS_SERVER names this scheduler
    bool frozen_ = false;
};

}  // namespace korvel::test
