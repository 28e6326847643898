#include "reading/print_job.h"

#include <memory>
#include <string>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

#include "mailstore/errors.h"
#include "qtglue/text_codec.h"
#include "reading/print_layout.h"
#include "reading/printer_device.h"
#include "reading/texts.h"

namespace korvel {

namespace {

// Writes the laid-out lines of the buffer on the device.
class DeviceSink : public PrintSink {
public:
    DeviceSink(const TPrintBuffer& buffer, PrinterTextDevice& device)
        : buffer_(buffer), device_(device) {}
    void MarginLine() override { device_.WriteLine(QStringLiteral("\t")); }
    void TextLine(std::size_t index) override {
        device_.WriteLine(QLatin1Char('\t') + buffer_.Line(static_cast<qsizetype>(index)));
    }
    void EmptyLine() override { device_.WriteLine(QString()); }

private:
    const TPrintBuffer& buffer_;
    PrinterTextDevice& device_;
};

// Lays out one copy; throws when none of its pages was printed.
void WriteCopy(const TPrintBuffer& buffer, PrinterTextDevice& device) {
    const LayoutSource source{
        static_cast<std::size_t>(buffer.Lines().size()),
        [&buffer](std::size_t i) { return buffer.Line(static_cast<qsizetype>(i)).isEmpty(); }};
    DeviceSink sink(buffer, device);
    LayOutCopy(source, sink);
    if (!device.Printed()) throw GeneralError(MessageHasOnlyPages(device.Pages()));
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

}  // namespace

namespace {

// Prints `copies` copies of `buffer` as a PDF onto `output` (open for
// writing); `check` judges every report of the PDF writer.
void WritePdf(const TPrintBuffer& buffer, int copies, const QPageRanges& pages, const PdfFile& pdf,
              QIODevice& output, const PrinterTextDevice::Check& check) {
    QPdfWriter writer(&output);
    writer.setPdfVersion(pdf.version);
    writer.setResolution(pdf.resolution);
    writer.setPageLayout(pdf.layout);
    writer.setTitle(pdf.title);
    writer.setCreator(pdf.creator);

    PrinterTextDevice device(writer, check);
    device.SetPages(pages);
    device.Open();
    for (int copy = 0; copy < copies; ++copy) {
        device.StartCopy();
        WriteCopy(buffer, device);
    }
    device.Close();
}

}  // namespace

void PrintIntoPdf(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                  const PdfFile& pdf) {
    const std::string shownName = PathToBytes(pdf.name);
    OutputFile file(pdf.name);
    if (!file.Open()) throw GeneralError(CannotCreateFile(shownName));
    WritePdf(buffer, copies, pages, pdf, *file.Device(), [&file, &shownName](bool ok) {
        if (!ok || file.Failed()) throw GeneralError(CannotWriteFile(shownName));
    });
    if (!file.Commit()) throw GeneralError(CannotWriteFile(shownName));
}

QByteArray PrintIntoPdfData(const TPrintBuffer& buffer, const QPageRanges& pages,
                            const PdfFile& pdf) {
    QByteArray data;
    QBuffer memory(&data);
    const auto failed = [] { throw GeneralError(kCannotLayOutPrintJob); };
    if (!memory.open(QIODevice::WriteOnly)) failed();
    // A write into memory fails only when the document outgrows a byte
    // array; the writer then reports it like a full disk.
    WritePdf(buffer, 1, pages, pdf, memory, [&failed](bool ok) {
        if (!ok) failed();
    });
    memory.close();
    return data;
}

}  // namespace korvel
