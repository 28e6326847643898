#include "printing/cups_submitter.h"

#include <cups/cups.h>

#include <memory>
#include <string>

#include "mailstore/errors.h"
#include "printing/pdf_output.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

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

struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
using Dest = std::unique_ptr<cups_dest_t, DestDeleter>;

// Options in libcups's own form, freed with it.
class CupsOptions {
public:
    explicit CupsOptions(const PrintOptions& options) {
        for (const PrintOption& o : options)
            count_ = cupsAddOption(o.name.toUtf8().constData(), o.value.toUtf8().constData(),
                                   count_, &options_);
    }
    ~CupsOptions() { cupsFreeOptions(count_, options_); }
    CupsOptions(const CupsOptions&) = delete;
    CupsOptions& operator=(const CupsOptions&) = delete;

    // Puts the options of the group `group` (operation or job) on `request`.
    void Encode(ipp_t* request, ipp_tag_t group) const {
        cupsEncodeOptions2(request, count_, options_, group);
    }

private:
    int count_ = 0;
    cups_option_t* options_ = nullptr;
};

// One connection to the scheduler, every wait on it bounded.
class Scheduler {
public:
    // `printer`: "queue" or "queue/instance". An instance only names a set of
    // options kept by the client; the jobs go to its queue.
    Scheduler(const QString& printer, const SchedulerWaits& waits)
        : printer_(printer),
          queue_(printer.section(u'/', 0, 0)),
          instance_(printer.section(u'/', 1)),
          waits_(waits) {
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
                         ippPort(), "/printers/%s", queue_.toUtf8().constData());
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

    // The options saved for the printer, as libcups gives them for its queue
    // and instance, as lp starts from them: the system's lpoptions, then the
    // user's, over the queue's defaults as the scheduler gives them.
    PrintOptions SavedOptions() {
        // The queue is asked for first, on this connection: libcups, told
        // of a queue the scheduler does not know (or not in time), goes on
        // looking for it on a connection of its own that waits without
        // bound.
        ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "printer-name");
        Check(Ipp(cupsDoRequest(http_, request, resource_.c_str())).get());

        const QByteArray queue = queue_.toUtf8();
        const QByteArray instance = instance_.toUtf8();
        const Dest dest(cupsGetNamedDest(http_, queue.constData(),
                                         instance_.isEmpty() ? nullptr : instance.constData()));
        if (timedOut_) throw GeneralError(SchedulerSilentFor(waits_.answerSeconds));
        if (!dest) throw GeneralError(kInvalidPrinter);
        PrintOptions options;
        for (int i = 0; i < dest->num_options; ++i)
            options.append({QString::fromUtf8(dest->options[i].name),
                            QString::fromUtf8(dest->options[i].value)});
        return options;
    }

    // Creates a job of one copy carrying `options`; returns its id.
    int CreateJob(const QString& jobName, const CupsOptions& options) {
        ipp_t* request = NewRequest(IPP_OP_CREATE_JOB);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                     jobName.toUtf8().constData());
        options.Encode(request, IPP_TAG_OPERATION);
        options.Encode(request, IPP_TAG_JOB);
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
    QString queue_;
    QString instance_;
    SchedulerWaits waits_;
    http_t* http_ = nullptr;
    std::string uri_;
    std::string resource_;
    bool timedOut_ = false;
};

}  // namespace

CopySender CupsSubmitter::Prepare(const TPrintBuffer& buffer, const PrintRequest& request,
                                  const QString& jobName) {
    // One copy, the job's document, titled as the job is named.
    PrintRequest copy = request;
    copy.copies = 1;
    copy.title = jobName;
    const QByteArray document = PdfData(buffer, copy);

    // One connection serves every copy.
    const auto scheduler = std::make_shared<Scheduler>(request.printer, waits_);
    const auto options =
        std::make_shared<const CupsOptions>(JobOptions(scheduler->SavedOptions(), request.choices));
    return [scheduler, options, document, jobName] {
        const int id = scheduler->CreateJob(jobName, *options);
        scheduler->SendDocument(id, jobName, document);
    };
}

std::unique_ptr<PrintSubmitter> PlatformPrintSubmitter() {
    return std::make_unique<CupsSubmitter>();
}

}  // namespace korvel
