#include "reading/print_command.h"

#include <memory>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "reading/print_layout.h"
#include "reading/printer_device.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

constexpr char kNoPrinter[] = "There is no default printer currently selected";
constexpr char kInvalidPrinter[] = "Printer selected is not valid";

// Writes the laid-out lines of the buffer on the device.
class DeviceSink : public PrintSink {
public:
    DeviceSink(const QStringList& lines, PrinterTextDevice& device)
        : lines_(lines), device_(device) {}
    void MarginLine() override { device_.WriteLine(QStringLiteral("\t")); }
    void TextLine(std::size_t index) override {
        const auto i = static_cast<qsizetype>(index);
        device_.WriteLine(QLatin1Char('\t') + (i < lines_.size() ? lines_.at(i) : QString()));
    }
    void EmptyLine() override { device_.WriteLine(QString()); }

private:
    const QStringList& lines_;
    PrinterTextDevice& device_;
};

// Lays out one copy; throws when none of its pages was printed.
void WriteCopy(const QStringList& lines, PrinterTextDevice& device) {
    const LayoutSource source{static_cast<std::size_t>(lines.size()), [&lines](std::size_t i) {
                                  return lines.at(static_cast<qsizetype>(i)).isEmpty();
                              }};
    DeviceSink sink(lines, device);
    LayOutCopy(source, sink);
    if (!device.Printed()) {
        const int pages = device.Pages();
        throw GeneralError("The message has only " + std::to_string(pages) +
                           (pages == 1 ? " page" : " pages"));
    }
}

bool WritesToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

// The pages the printer asks for; empty for all of them. The dialog offers
// all pages or a range; any other print range is refused rather than
// printed as something else.
QPageRanges PagesAsked(const QPrinter& printer) {
    switch (printer.printRange()) {
        case QPrinter::AllPages:
            return {};
        case QPrinter::PageRange:
            return printer.pageRanges();
        default:
            throw GeneralError("Print all pages or a range of pages");
    }
}

// The file a PDF is printed into. A regular file, or a new one, is written
// under a temporary name beside it and takes its name only when the job has
// written it completely: a failed job leaves no partial file and an older
// file of that name as it was. Anything else (a device such as /dev/full, a
// pipe) is written in place.
class OutputFile {
public:
    explicit OutputFile(const QString& name) {
        const QFileInfo info(name);
        if (info.exists() && !info.isFile())
            file_ = std::make_unique<QFile>(name);
        else
            file_ = std::make_unique<QSaveFile>(name);
    }

    bool Open() { return file_->open(QIODevice::WriteOnly); }
    QIODevice* Device() { return file_.get(); }

    // Some write has failed so far. The error stays until the file closes.
    bool Failed() const { return file_->error() != QFileDevice::NoError; }

    // Writes out what is buffered and gives a temporary file its name. The
    // last buffered bytes are flushed here first: QSaveFile::commit would
    // rename a file whose final flush failed.
    bool Commit() {
        if (Failed() || !file_->flush() || Failed()) return false;
        if (auto* save = dynamic_cast<QSaveFile*>(file_.get())) return save->commit();
        file_->close();
        return !Failed();
    }

private:
    std::unique_ptr<QFileDevice> file_;
};

// All copies into the printer's output file, as one PDF laid out on the
// printer's page and resolution. Qt's own PDF output reports no failed write
// (a full disk leaves a cut-off file and a job that claims success), so the
// PDF goes through a file whose every write is checked.
void PrintIntoFile(const QStringList& lines, int copies, const QPrinter& printer,
                   const QPageRanges& pages) {
    const QString name = printer.outputFileName();
    if (name.isEmpty()) throw GeneralError(kInvalidPrinter);
    const std::string shownName = PathToBytes(name);

    OutputFile file(name);
    if (!file.Open()) throw GeneralError("Cannot create the file " + shownName);
    QPdfWriter writer(file.Device());
    writer.setPdfVersion(printer.pdfVersion());
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());

    PrinterTextDevice device(writer, [&file, &shownName](bool ok) {
        if (!ok || file.Failed()) throw GeneralError("Cannot write the file " + shownName);
    });
    device.SetPages(pages);
    device.Open();
    for (int copy = 0; copy < copies; ++copy) {
        device.StartCopy();
        WriteCopy(lines, device);
    }
    device.Close();
    if (!file.Commit()) throw GeneralError("Cannot write the file " + shownName);
}

// One single-copy job per copy on a printer proper.
void PrintOnPrinter(const QStringList& lines, int copies, QPrinter& printer,
                    const QPageRanges& pages) {
    if (printer.printerName().isEmpty()) throw GeneralError(kNoPrinter);
    printer.setFullPage(false);
    if (!printer.isValid()) throw GeneralError(kInvalidPrinter);
    const auto check = [&printer](bool ok) {
        if (!ok || printer.printerState() == QPrinter::Error) throw GeneralError(kInvalidPrinter);
    };
    for (int copy = 0; copy < copies; ++copy) {
        PrinterTextDevice device(printer, check);
        device.SetPages(pages);
        device.Open();
        WriteCopy(lines, device);
        device.Close();
    }
}

}  // namespace

bool QtPrintDialogRunner::Run(QPrinter& printer, QWidget* parent) {
    if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
    if (!outputFileName_.isEmpty()) printer.setOutputFileName(outputFileName_);
    QPrintDialog dialog(&printer, parent);
    // Printing honours the printer or PDF file, the copy count and a page
    // range. Collation, the current page and the selection it would ignore
    // (copies print one after another, whole), and the page set-up stays the
    // printer's own.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName_ = printer.printerName();
    outputFileName_ = printer.outputFileName();
    return true;
}

void PrintCopies(const QStringList& lines, int copies, QPrinter& printer) {
    const QPageRanges pages = PagesAsked(printer);
    printer.setCopyCount(1);
    if (WritesToFile(printer))
        PrintIntoFile(lines, copies, printer, pages);
    else
        PrintOnPrinter(lines, copies, printer, pages);
}

void PrintMessage(bool rowSelected, const TPrintBuffer& buffer, PrintDialogRunner& dialog,
                  QWidget* parent) {
    if (!rowSelected) throw GeneralError("Select a message to print");
    const QStringList lines = buffer.Lines();  // nothing shown meanwhile reaches this print
    QPrinter printer(QPrinter::HighResolution);
    if (!dialog.Run(printer, parent)) return;
    const int copies = printer.copyCount();
    if (copies <= 0) return;
    PrintCopies(lines, copies, printer);
}

}  // namespace korvel
