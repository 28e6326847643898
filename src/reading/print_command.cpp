#include "reading/print_command.h"

#include <QPrintDialog>
#include <QPrinter>

#include "mailstore/errors.h"
#include "reading/print_buffer.h"
#include "reading/print_layout.h"
#include "reading/printer_device.h"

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

void WriteCopy(const QStringList& lines, PrinterTextDevice& device) {
    const LayoutSource source{static_cast<std::size_t>(lines.size()), [&lines](std::size_t i) {
                                  return lines.at(static_cast<qsizetype>(i)).isEmpty();
                              }};
    DeviceSink sink(lines, device);
    LayOutCopy(source, sink);
}

bool WritesToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

}  // namespace

bool QtPrintDialogRunner::Run(QPrinter& printer, QWidget* parent) {
    if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
    if (!outputFileName_.isEmpty()) printer.setOutputFileName(outputFileName_);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    printerName_ = printer.printerName();
    outputFileName_ = printer.outputFileName();
    return true;
}

void PrintCopies(const QStringList& lines, int copies, QPrinter& printer) {
    printer.setCopyCount(1);
    if (WritesToFile(printer)) {
        PrinterTextDevice device(printer);
        device.Open();
        for (int copy = 0; copy < copies; ++copy) {
            device.StartNewPage();
            WriteCopy(lines, device);
        }
        device.Close();
        return;
    }
    for (int copy = 0; copy < copies; ++copy) {
        PrinterTextDevice device(printer);
        device.Open();
        WriteCopy(lines, device);
        device.Close();
    }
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
