#include "ui/print_queue.h"

#include <cups/cups.h>

#include <memory>
#include <string>

#include "mailstore/errors.h"
#include "qtglue/text_codec.h"
#include "ui/texts.h"

namespace korvel {

namespace {

constexpr qsizetype kChunk = 64 * 1024;  // bytes of the document written at a time

// The scheduler's own words, without the full stop the error box adds.
std::string Reason(const char* message) {
    QString reason = QString::fromUtf8(message ? message : "").trimmed();
    while (reason.endsWith(u'.')) reason.chop(1);
    if (reason.isEmpty()) reason = QString::fromUtf8(ippErrorString(cupsLastError()));
    return PathToBytes(reason);
}

struct IppDeleter {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Ipp = std::unique_ptr<ipp_t, IppDeleter>;

// One connection to the scheduler, every wait on it bounded.
class Scheduler {
public:
    // `printer`: "queue" or "queue/instance". An instance only names a set of
    // options kept by the client; the jobs go to its queue.
    Scheduler(const QString& printer, const SchedulerWaits& waits)
        : printer_(printer), waits_(waits) {
        const QString queue = printer.section(u'/', 0, 0);
        const char* server = cupsServer();
        http_ = httpConnect2(server, ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                             waits.connectMilliseconds, nullptr);
        if (!http_) throw GeneralError(CannotReachScheduler(server));
        httpSetTimeout(http_, waits.answerSeconds, &Scheduler::GiveUp, this);

        // The queue's URI, its name percent-encoded; the request goes to its
        // resource. The scheduler looks only at the resource, whatever host
        // the URI names.
        char uri[HTTP_MAX_URI];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         ippPort(), "/printers/%s", queue.toUtf8().constData());
        char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
        int port = 0;
        httpSeparateURI(HTTP_URI_CODING_NONE, uri, scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource);
        uri_ = uri;
        resource_ = resource;
    }
    ~Scheduler() { httpClose(http_); }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Creates a job of one copy; returns its id.
    int CreateJob(const QString& jobName) {
        ipp_t* request = NewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     jobName.toUtf8().constData());
        ippAddInteger(request, IPP_TAG_JOB, IPP_TAG_INTEGER, "copies", 1);
        const Ipp response(cupsDoRequest(http_, request, resource_.c_str()));
        Check(response.get());
        ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
        if (!id) throw GeneralError(kSchedulerNamedNoJob);
        return ippGetInteger(id, 0);
    }

    // Sends the job's one document. When that fails, the job (which then
    // holds nothing) is cancelled, unless the scheduler stopped answering.
    void SendDocument(int job, const QString& name, const QByteArray& pdf) {
        const Ipp request(NewRequest(IPP_OP_SEND_DOCUMENT));
        ippAddInteger(request.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr,
                     name.toUtf8().constData());
        ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                     CUPS_FORMAT_PDF);
        ippAddBoolean(request.get(), IPP_TAG_OPERATION, "last-document", 1);

        const auto length = ippLength(request.get()) + static_cast<size_t>(pdf.size());
        http_status_t status = cupsSendRequest(http_, request.get(), resource_.c_str(), length);
        for (qsizetype at = 0; status == HTTP_STATUS_CONTINUE && at < pdf.size(); at += kChunk) {
            const auto size = static_cast<size_t>(qMin(kChunk, pdf.size() - at));
            status = cupsWriteRequestData(http_, pdf.constData() + at, size);
        }
        Ipp response;
        if (status == HTTP_STATUS_CONTINUE || status == HTTP_STATUS_OK)
            response.reset(cupsGetResponse(http_, resource_.c_str()));
        try {
            Check(response.get());
        } catch (const GeneralError&) {
            if (!timedOut_) Cancel(job);
            throw;
        }
    }

private:
    static int GiveUp(http_t*, void* self) {
        static_cast<Scheduler*>(self)->timedOut_ = true;
        return 0;
    }

    ipp_t* NewRequest(ipp_op_t operation) const {
        ipp_t* request = ippNewRequest(operation);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri_.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        return request;
    }

    // The scheduler answered the last request, with an IPP response or an
    // HTTP error (such as a document too large), and can still be asked.
    bool Answered(const ipp_t* response) const {
        return !timedOut_ && (response || httpGetStatus(http_) >= HTTP_STATUS_BAD_REQUEST);
    }

    // Throws unless the scheduler answered and took the request.
    void Check(const ipp_t* response) const {
        if (timedOut_) throw GeneralError(SchedulerSilentFor(waits_.answerSeconds));
        if (!Answered(response)) throw GeneralError(kSchedulerClosedConnection);
        if (!response) Refused(Reason(httpStatus(httpGetStatus(http_))));
        const ipp_status_t status = cupsLastError();
        if (status <= IPP_STATUS_OK_CONFLICTING) return;
        if (status == IPP_STATUS_ERROR_NOT_FOUND) throw GeneralError(kInvalidPrinter);
        Refused(Reason(cupsLastErrorString()));
    }

    [[noreturn]] void Refused(const std::string& reason) const {
        throw GeneralError(PrinterRefusedJob(PathToBytes(printer_), reason));
    }

    void Cancel(int job) {
        ipp_t* request = NewRequest(IPP_OP_CANCEL_JOB);
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
        ippDelete(cupsDoRequest(http_, request, resource_.c_str()));
    }

    QString printer_;
    SchedulerWaits waits_;
    http_t* http_ = nullptr;
    std::string uri_;
    std::string resource_;
    bool timedOut_ = false;
};

}  // namespace

void SubmitToScheduler(const QString& printer, const QByteArray& pdf, const QString& jobName,
                       int copies, const SchedulerWaits& waits) {
    int sent = 0;
    try {
        Scheduler scheduler(printer, waits);
        for (; sent < copies; ++sent) {
            const int job = scheduler.CreateJob(jobName);
            scheduler.SendDocument(job, jobName, pdf);
        }
    } catch (const GeneralError& error) {
        if (sent == 0) throw;
        throw GeneralError(OnlySomeCopiesSent(sent, copies, error.what()));
    }
}

}  // namespace korvel
