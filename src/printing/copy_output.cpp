/*
 * Prints buffers on a paged device, buffer by buffer and copy by copy. The layout calls a sink,
 * which fetches each text line from the buffer by index and writes it to one text device shared by
 * all copies. That device is given its pages before it is opened and is told of each copy before
 * its lines.
 */
#include "printing/copy_output.h"

#include "mailstore/errors.h"
#include "printing/print_layout.h"
#include "printing/texts.h"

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
    // The layout gets only the line count and a test for emptiness, not the text.
    const LayoutSource source{
        static_cast<std::size_t>(buffer.Lines().size()),
        [&buffer](std::size_t i) { return buffer.Line(static_cast<qsizetype>(i)).isEmpty(); }};
    DeviceSink sink(buffer, device);
    LayOutCopy(source, sink);
    // Asked only after the layout has run. The throw leaves both loops of WriteCopies, so later
    // copies and buffers are skipped and Close is not called.
    if (!device.Printed()) throw GeneralError(MessageHasOnlyPages(device.Pages()));
}

}  // namespace

void WriteCopies(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                 QPagedPaintDevice& device, const PrinterTextDevice::Check& check) {
    const TPrintBuffer* const one[] = {&buffer};
    WriteCopies(one, copies, pages, device, check);
}

void WriteCopies(std::span<const TPrintBuffer* const> buffers, int copies, const QPageRanges& pages,
                 QPagedPaintDevice& device, const PrinterTextDevice::Check& check) {
    PrinterTextDevice text(device, check);
    text.SetPages(pages);
    text.Open();
    for (const TPrintBuffer* buffer : buffers) {
        // With `copies` at 0 or below, nothing is laid out.
        for (int copy = 0; copy < copies; ++copy) {
            text.StartCopy();
            WriteCopy(*buffer, text);
        }
    }
    text.Close();
}

}  // namespace korvel
