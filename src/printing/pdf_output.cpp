#include "printing/pdf_output.h"

#include <string>

#include <QBuffer>
#include <QPdfWriter>

#include "mailstore/errors.h"
#include "mailstore/file_system.h"
#include "printing/print_layout.h"
#include "printing/printer_device.h"
#include "printing/texts.h"
#include "qtglue/text_codec.h"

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

// Whether the file layer's error means that the file could not be made at
// all (rather than written once made).
bool NotMade(const IoError& error) {
    switch (error.Code()) {
        case io_code::DiskFull:
        case io_code::DeviceError:
        case io_code::GeneralFailure:
            return false;
        default:
            return true;
    }
}

}  // namespace

QByteArray PdfData(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                   const PdfFile& pdf) {
    QByteArray data;
    QBuffer memory(&data);
    const auto failed = [] { throw GeneralError(kCannotLayOutPrintJob); };
    if (!memory.open(QIODevice::WriteOnly)) failed();
    {
        QPdfWriter writer(&memory);
        writer.setPdfVersion(pdf.version);
        writer.setResolution(pdf.resolution);
        writer.setPageLayout(pdf.layout);
        writer.setTitle(pdf.title);
        writer.setCreator(pdf.creator);

        // A write into memory fails only when the document outgrows a byte
        // array; the writer then reports it like a full disk.
        PrinterTextDevice device(writer, [&failed](bool ok) {
            if (!ok) failed();
        });
        device.SetPages(pages);
        device.Open();
        for (int copy = 0; copy < copies; ++copy) {
            device.StartCopy();
            WriteCopy(buffer, device);
        }
        device.Close();
    }
    memory.close();
    return data;
}

void SavePdfFile(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                 const PdfFile& pdf) {
    const std::string path = PathToBytes(pdf.name);
    const QByteArray data = PdfData(buffer, copies, pages, pdf);
    // The folder as given, and the bare name in it: an absolute path is
    // needed, nothing is resolved against the working directory.
    const auto slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    try {
        WriteFileSafely(DirectoryHandle::Open(folder), name,
                        std::string(data.constData(), static_cast<std::size_t>(data.size())));
    } catch (const IoError& error) {
        throw GeneralError(NotMade(error) ? CannotCreateFile(path) : CannotWriteFile(path));
    }
}

}  // namespace korvel
