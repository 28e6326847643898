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

// Prints `copies` copies of `lines` as a PDF onto `output` (open for
// writing); `check` judges every report of the PDF writer.
void WritePdf(const QStringList& lines, int copies, const QPageRanges& pages, const PdfFile& pdf,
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
        WriteCopy(lines, device);
    }
    device.Close();
}

}  // namespace

void PrintIntoPdf(const QStringList& lines, int copies, const QPageRanges& pages,
                  const PdfFile& pdf) {
    const std::string shownName = PathToBytes(pdf.name);
    OutputFile file(pdf.name);
    if (!file.Open()) throw GeneralError(CannotCreateFile(shownName));
    WritePdf(lines, copies, pages, pdf, *file.Device(), [&file, &shownName](bool ok) {
        if (!ok || file.Failed()) throw GeneralError(CannotWriteFile(shownName));
    });
    if (!file.Commit()) throw GeneralError(CannotWriteFile(shownName));
}

QByteArray PrintIntoPdfData(const QStringList& lines, const QPageRanges& pages,
                            const PdfFile& pdf) {
    QByteArray data;
    QBuffer buffer(&data);
    const auto failed = [] { throw GeneralError(kCannotLayOutPrintJob); };
    if (!buffer.open(QIODevice::WriteOnly)) failed();
    // A write into memory fails only when the document outgrows a byte
    // array; the writer then reports it like a full disk.
    WritePdf(lines, 1, pages, pdf, buffer, [&failed](bool ok) {
        if (!ok) failed();
    });
    buffer.close();
    return data;
}

}  // namespace korvel
