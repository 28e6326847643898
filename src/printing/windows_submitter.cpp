#include "printing/windows_submitter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "mailstore/errors.h"
#include "printing/copy_output.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

// Why the printer's driver gave up: Windows tells no reason through Qt's
// printer, so the job's own state is all there is to say.
constexpr char kJobNotStarted[] = "the job could not be started";
constexpr char kJobNotFinished[] = "the job could not be finished";

QPrinter::DuplexMode Duplex(Sides sides) {
    switch (sides) {
        case Sides::LongEdge:
            return QPrinter::DuplexLongSide;
        case Sides::ShortEdge:
            return QPrinter::DuplexShortSide;
        case Sides::OneSided:
            break;
    }
    return QPrinter::DuplexNone;
}

// One single-copy job on the printer.
void PrintOneCopy(const TPrintBuffer& buffer, const PrintJob& job) {
    // Qt's Windows printer falls back on the default printer for a name it
    // does not know: a printer removed since the dialog must not print there.
    if (QPrinterInfo::printerInfo(job.printer).isNull()) throw GeneralError(kInvalidPrinter);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(job.printer);
    if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
    printer.setDocName(job.name);
    printer.setCreator(job.creator);
    printer.setCopyCount(1);
    printer.setFullPage(false);
    printer.setPageLayout(job.layout);
    if (job.choices.sides) printer.setDuplex(Duplex(*job.choices.sides));
    if (job.choices.grayscale) printer.setColorMode(QPrinter::GrayScale);

    const std::string name = PathToBytes(job.printer);
    bool begun = false;
    WriteCopies(buffer, 1, job.pages, printer, [&](bool ok) {
        if (!ok)
            throw GeneralError(PrinterRefusedJob(name, begun ? kJobNotFinished : kJobNotStarted));
        begun = true;
    });
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw GeneralError(PrinterRefusedJob(name, kJobNotFinished));
}

}  // namespace

void WindowsSubmitter::Submit(const TPrintBuffer& buffer, const PrintJob& job) {
    int sent = 0;
    try {
        for (; sent < job.copies; ++sent) PrintOneCopy(buffer, job);
    } catch (const GeneralError& error) {
        if (sent == 0) throw;
        throw GeneralError(OnlySomeCopiesSent(sent, job.copies, error.what()));
    }
}

std::unique_ptr<PrintSubmitter> PlatformPrintSubmitter() {
    return std::make_unique<WindowsSubmitter>();
}

}  // namespace korvel
