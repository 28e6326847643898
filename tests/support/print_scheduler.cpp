/*
 * Runs a private CUPS scheduler for a test and talks to it over its own socket. The constructor
 * starts the launcher, polls until a request is answered and then points this process's CUPS
 * clients at that socket; the destructor stops the process and restores the earlier setting. Queue
 * and job methods each open a fresh connection, send one or two IPP requests and turn the answer
 * into text or values. Error() should be checked before they are used, as a failed start leaves
 * the object without a working scheduler.
 */
#include "support/print_scheduler.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/un.h>

#include <algorithm>
#include <optional>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace korvel::test {

namespace {

// The flush is part of the result because QFile buffers: write() can accept all bytes before the
// system refuses them.
bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush();
}

// A connection to the socket whose every wait gives up after 10 seconds.
http_t* Connect(const QString& socket) {
    http_t* http = httpConnect2(QFile::encodeName(socket).constData(), 0, nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 2000, nullptr);
    // Returning 0 tells libcups to end the request at the timeout; another value would make it
    // wait once more.
    const auto giveUp = [](http_t*, void*) { return 0; };
    if (http) httpSetTimeout(http, 10, giveUp, nullptr);
    return http;
}

}  // namespace

PrintScheduler::PrintScheduler(Options options) : dir_(QDir::tempPath() + "/korvel-cups-XXXXXX") {
    const QString d = dir_.path();
    // sun_path must also hold the closing NUL, hence >=: with its 108 bytes on Linux, a path of
    // 107 bytes fits and one of 108 does not.
    if (!dir_.isValid() || Socket().toUtf8().size() >= int(sizeof(sockaddr_un::sun_path))) {
        error_ = "no private folder with a short enough path for the scheduler's socket";
        return;
    }

    // The launcher writes the scheduler's settings into the folder and then
    // becomes the scheduler (the same process, so stopping it stops the
    // scheduler).
    const QString output = d + "/launcher.out";
    process_.setProgram(QStringLiteral("/usr/bin/env"));
    process_.setArguments({"bash", QStringLiteral(KORVEL_PRINT_SCHEDULER_LAUNCHER), "run", d,
                           QString::number(options.maxJobsPerQueue)});
    process_.setStandardOutputFile(output);
    process_.setStandardErrorFile(output);
    // Should this process die without stopping it, the scheduler goes too,
    // also while frozen (a stopped process does not see SIGTERM).
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_.start();
    if (!process_.waitForStarted(5000)) {
        error_ = "cannot start the print scheduler's launcher: " + process_.errorString();
        return;
    }

    // Ready when it answers a request on its socket.
    const QDeadlineTimer deadline(20000);
    for (;;) {
        if (process_.state() != QProcess::Running) {
            QFile log(output);
            log.open(QIODevice::ReadOnly);
            error_ = "the print scheduler ended at its start: " + QString::fromUtf8(log.readAll());
            return;
        }
        if (http_t* http = Connect(Socket())) {
            // Any answer will do, whatever its status, since it shows that the scheduler handles
            // requests. cupsDoRequest frees the request it is given.
            ipp_t* answer = cupsDoRequest(http, ippNewRequest(IPP_OP_CUPS_GET_PRINTERS), "/");
            httpClose(http);
            if (answer) {
                ippDelete(answer);
                break;
            }
        }
        if (deadline.hasExpired()) {
            error_ = "cupsd did not answer within 20 seconds";
            return;
        }
        // Early attempts may find no socket yet, so failures are retried after 20 ms until the
        // deadline has passed.
        QThread::msleep(20);
    }

    // The optional keeps a variable that was unset apart from one set to an empty value, so the
    // destructor can restore either state.
    previousServer_ = qEnvironmentVariableIsSet("CUPS_SERVER")
                          ? std::optional<QByteArray>(qgetenv("CUPS_SERVER"))
                          : std::nullopt;
    qputenv("CUPS_SERVER", QFile::encodeName(Socket()));
    cupsSetServer(nullptr);  // libcups reads CUPS_SERVER again
    // Set last, so that after an early return above the destructor leaves the environment as it
    // found it.
    pointed_ = true;
}

PrintScheduler::~PrintScheduler() {
    // Comes before the members are destroyed: dir_ then removes the folder when the scheduler no
    // longer uses it.
    Stop();
    if (!pointed_) return;
    if (previousServer_)
        qputenv("CUPS_SERVER", *previousServer_);
    else
        qunsetenv("CUPS_SERVER");
    cupsSetServer(nullptr);
}

QString PrintScheduler::Socket() const { return dir_.path() + "/sock"; }

// SIGSTOP cannot be caught or ignored. frozen_ records it so that Thaw() sends SIGCONT just to a
// process stopped here.
void PrintScheduler::Freeze() {
    if (process_.state() != QProcess::Running) return;
    ::kill(pid_t(process_.processId()), SIGSTOP);
    frozen_ = true;
}

void PrintScheduler::Thaw() {
    if (!frozen_) return;
    ::kill(pid_t(process_.processId()), SIGCONT);
    frozen_ = false;
}

void PrintScheduler::Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    // A stopped process does not act on SIGTERM until it is continued, so without this a frozen
    // scheduler would use up the 10 seconds and have to be killed.
    Thaw();
    process_.terminate();
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

// Takes the operation as a plain int, so the header can do without the CUPS headers. The caller
// owns the result until it hands it to a sending call.
ipp_t* PrintScheduler::NewRequest(int operation, const QString& queue) const {
    ipp_t* request = ippNewRequest(ipp_op_t(operation));
    char uri[HTTP_MAX_URI];
    // Escapes the queue name where a URI needs it; queue "office" gives the path
    // "/printers/office". The host in the URI is a formality, as the connection goes through the
    // socket.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.toUtf8().constData());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

// Takes over `request`: cupsDoRequest frees it, and the path without a connection deletes it here.
// An empty result means success; otherwise the text starts with the queue's name.
QString PrintScheduler::Request(ipp_t* request, const QString& queue) {
    http_t* http = Connect(Socket());
    if (!http) {
        ippDelete(request);
        return "cannot connect to the scheduler";
    }
    ipp_t* answer = cupsDoRequest(http, request, "/admin/");
    // Status and message are libcups' record of the last request, so they are taken before another
    // call can replace them.
    const ipp_status_t status = cupsLastError();
    const QString message = QString::fromUtf8(cupsLastErrorString());
    ippDelete(answer);
    httpClose(http);
    // Success statuses up to this one include answers where the scheduler ignored or replaced some
    // attributes; these count as accepted.
    if (answer && status <= IPP_STATUS_OK_CONFLICTING) return {};
    return queue + ": " + (message.isEmpty() ? "no answer" : message);
}

// Naming no PPD makes the queue raw. Its device is the null device, so printed data is discarded,
// and it starts idle and accepting, so jobs can run at once.
QString PrintScheduler::AddQueue(const QString& name, const QString& description) {
    ipp_t* request = NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                 (description.isEmpty() ? name : description).toUtf8().constData());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    return Request(request, name);
}

// Works in two steps: the scheduler first makes the queue from the named driver, then, if defaults
// are given, its finished PPD is edited and sent back. A refusal in the second step leaves the
// queue in place with the driver's own defaults.
QString PrintScheduler::AddQueue(const QString& name, const QString& ppd,
                                 const QMap<QString, QString>& defaults) {
    ipp_t* request = NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name);
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, "file:///dev/null");
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr,
                 name.toUtf8().constData());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_NAME, "ppd-name", nullptr,
                 ppd.toUtf8().constData());
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    if (QString refused = Request(request, name); !refused.isEmpty()) return refused;
    if (defaults.isEmpty()) return {};

    // The queue's PPD, as the scheduler made it, with other defaults: sent
    // back as lpadmin sends it.
    QFile made(dir_.path() + "/ppd/" + name + ".ppd");
    if (!made.open(QIODevice::ReadOnly)) return name + ": the scheduler made no PPD";
    QList<QByteArray> lines = made.readAll().split('\n');
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // The colon keeps longer option names from matching. PageSize -> A4 turns the line
        // starting "*DefaultPageSize:" into "*DefaultPageSize: A4"; an option the PPD lacks
        // changes nothing and is not reported.
        const QByteArray key = "*Default" + it.key().toUtf8() + ":";
        for (QByteArray& line : lines)
            if (line.startsWith(key)) line = key + ' ' + it.value().toUtf8();
    }
    const QString changed = dir_.path() + "/changed.ppd";
    if (!WriteFile(changed, lines.join('\n'))) return "cannot write " + changed;
    http_t* http = Connect(Socket());
    if (!http) return "cannot connect to the scheduler";
    // Sends the edited file after the request's attributes. The request carries no ppd-name, as
    // the file itself is the PPD now.
    ipp_t* answer = cupsDoFileRequest(http, NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, name),
                                      "/admin/", QFile::encodeName(changed).constData());
    const ipp_status_t status = cupsLastError();
    const QString message = QString::fromUtf8(cupsLastErrorString());
    ippDelete(answer);
    httpClose(http);
    if (answer && status <= IPP_STATUS_OK_CONFLICTING) return {};
    return name + ": " + message;
}

// This and the three methods below need no attributes beyond those NewRequest sets: the operation
// code and the queue's URI say it all.
QString PrintScheduler::SetDefault(const QString& name) {
    return Request(NewRequest(IPP_OP_CUPS_SET_DEFAULT, name), name);
}

QString PrintScheduler::Reject(const QString& name) {
    return Request(NewRequest(IPP_OP_CUPS_REJECT_JOBS, name), name);
}

QString PrintScheduler::Pause(const QString& name) {
    return Request(NewRequest(IPP_OP_PAUSE_PRINTER, name), name);
}

QString PrintScheduler::Delete(const QString& name) {
    return Request(NewRequest(IPP_OP_CUPS_DELETE_PRINTER, name), name);
}

// Gathers jobs from one flat list of attributes, filling `job` until a group ends. A failed
// connection or missing answer gives an empty list, just like a queue without jobs.
QList<PrintScheduler::Job> PrintScheduler::Jobs(const QString& queue) {
    QList<Job> jobs;
    http_t* http = Connect(Socket());
    if (!http) return jobs;
    ipp_t* request = NewRequest(IPP_OP_GET_JOBS, queue);
    // Without this the scheduler would list just the jobs not yet completed.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    static const char* const wanted[] = {"job-id", "job-name", "job-state", "copies"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  int(std::size(wanted)), nullptr, wanted);
    ipp_t* answer = cupsDoRequest(http, request, "/");
    httpClose(http);
    if (!answer) return jobs;

    Job job;
    // Stores the gathered job if it has an id, which skips the leading group of operation
    // attributes. The reset keeps values from leaking into the next job: one without "copies"
    // shows 0.
    const auto finish = [&] {
        if (job.id > 0) {
            // The spool file's name is the id padded to five digits and the document's number, so
            // job 7 has "d00007-001".
            job.document = dir_.path() + QString::asprintf("/spool/d%05d-001", job.id);
            jobs << job;
        }
        job = Job();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        const char* name = ippGetName(a);
        // libcups marks the border between two groups with an attribute that has no name.
        if (!name) {
            finish();
            continue;
        }
        const QByteArray key(name);
        if (key == "job-id") job.id = ippGetInteger(a, 0);
        if (key == "job-name") job.name = QString::fromUtf8(ippGetString(a, 0, nullptr));
        if (key == "copies") job.copies = ippGetInteger(a, 0);
        // The state arrives as a number: 3 becomes "pending" and 9 "completed".
        if (key == "job-state")
            job.state = QString::fromUtf8(ippEnumString("job-state", ippGetInteger(a, 0)));
    }
    // No separator follows the last group, so its job is stored here.
    finish();
    ippDelete(answer);
    // The scheduler numbers jobs upwards, so order by id is order of age.
    std::sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) { return a.id < b.id; });
    return jobs;
}

// Asks by job id under the scheduler's root URI, so the caller need not know the queue.
QMap<QString, QString> PrintScheduler::JobAttributes(int id) {
    QMap<QString, QString> attributes;
    http_t* http = Connect(Socket());
    if (!http) return attributes;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    ipp_t* answer = cupsDoRequest(http, request, "/");
    httpClose(http);
    // For a null answer ippFirstAttribute returns null, so the loop is skipped and the map stays
    // empty.
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        // Leaves out the operation attributes that open the answer, such as its charset, and
        // nameless separators.
        if (ippGetGroupTag(a) != IPP_TAG_JOB || !ippGetName(a)) continue;
        char value[4096];
        // Writes any value type as text, with several values joined by commas; text beyond 4095
        // bytes is cut off.
        ippAttributeString(a, value, sizeof value);
        attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(answer);
    return attributes;
}

}  // namespace korvel::test
