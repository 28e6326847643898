#include "printing/print_submission.h"

// The submission on Windows: each copy drawn on the printer through Windows'
// own printing (the print engine of Qt's Windows printer, which speaks GDI
// to the printer's driver), as a job of its own in the printer's queue.

#include <QPrinter>
#include <QPrinterInfo>

#include "mailstore/errors.h"
#include "printing/copy_output.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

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

// One single-copy job on the printer `request.printer`, named `jobName`,
// laid out on the request's page as the PDF would be, at the printer's own
// resolution; the choices of sides and grey go to the printer's driver, the
// paper with the page. The print system's own options of another system
// (`request.choices.systemOptions`) have no meaning here.
//
// Throws GeneralError when the copy cannot be printed:
// - "Printer selected is not valid": no such printer (any more);
// - "Printer <name> refused the job: <reason>" when the job cannot be
//   started or finished.
void PrintOneCopy(const TPrintBuffer& buffer, const PrintRequest& request, const QString& jobName) {
    // Qt's Windows printer falls back on the default printer for a name it
    // does not know: a printer removed since the dialog must not print there.
    if (QPrinterInfo::printerInfo(request.printer).isNull()) throw GeneralError(kInvalidPrinter);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(request.printer);
    if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
    printer.setDocName(jobName);
    printer.setCreator(request.creator);
    printer.setCopyCount(1);
    printer.setFullPage(false);
    printer.setPageLayout(request.layout);
    if (request.choices.sides) printer.setDuplex(Duplex(*request.choices.sides));
    if (request.choices.grayscale) printer.setColorMode(QPrinter::GrayScale);

    const std::string name = PathToBytes(request.printer);
    bool begun = false;
    WriteCopies(buffer, 1, request.pages, printer, [&](bool ok) {
        if (!ok)
            throw GeneralError(PrinterRefusedJob(name, begun ? kJobNotFinished : kJobNotStarted));
        begun = true;
    });
    if (printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted)
        throw GeneralError(PrinterRefusedJob(name, kJobNotFinished));
}

// Every copy is a print of its own: nothing is made ready beforehand.
class WindowsSubmitter final : public PrintSubmitter {
public:
    CopySender Prepare(const TPrintBuffer& buffer, const PrintRequest& request,
                       const QString& jobName) override {
        return [&buffer, request, jobName] { PrintOneCopy(buffer, request, jobName); };
    }
};

}  // namespace

std::unique_ptr<PrintSubmitter> PlatformPrintSubmitter() {
    return std::make_unique<WindowsSubmitter>();
}

}  // namespace korvel
