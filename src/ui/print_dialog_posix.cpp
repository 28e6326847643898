#include "ui/print_dialog.h"

// Qt's print dialog, on Linux: it lists the CUPS scheduler's printers and
// leaves what the user chose on a QPrinter, partly in Qt's CUPS print
// engine's own keeping, which is read back here as a request.

#include <algorithm>
#include <iterator>
#include <utility>

#include <QPageRanges>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include "mailstore/errors.h"
#include "printing/printer_request.h"
#include "ui/print_dialog_posix.h"
#include "ui/texts.h"

namespace korvel {

namespace {

// Where Qt's CUPS print engine keeps the options the print dialog set for the
// printer: the choices made in its Properties (the printer's PPD options
// whose choice is not the PPD's default, pages per sheet, job options), the
// page set, and the pages typed into its "Pages" field. A list of names and
// values, one after the other. Qt's private header qcups_p.h calls the key
// PPK_CupsOptions; the print dialog writes it and the engine reads it back
// through the same QPrintEngine::property, the print engine's public face.
// An engine without it (the PDF engine's) answers an empty list.
constexpr auto kDialogPrinterOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// The pages typed into the dialog's "Pages" field: Qt sets the printer to
// all pages and keeps them as this option, for the print system to pick.
// (Qt 6.4's dialog refuses whatever is typed there, so only later versions
// get this far.)
constexpr char kDialogPageRanges[] = "page-ranges";

bool WritesToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat || !printer.outputFileName().isEmpty();
}

// Options the dialog writes whatever the user does, with the values that ask
// for nothing (one page per sheet, in the usual order, no banner pages, the
// usual priority, no billing information). They are left out, so that what
// the user saved for the printer stands, as it does for lp.
bool AsksForNothing(const PrintOption& option) {
    static const PrintOption kUntouched[] = {
        {QStringLiteral("number-up"), QStringLiteral("1")},
        {QStringLiteral("number-up-layout"), QStringLiteral("lrtb")},
        {QStringLiteral("job-sheets"), QStringLiteral("none,none")},
        {QStringLiteral("job-priority"), QStringLiteral("50")},
        {QStringLiteral("job-billing"), QString()},
    };
    return std::find(std::begin(kUntouched), std::end(kUntouched), option) != std::end(kUntouched);
}

PrintOptions DialogOptions(QPrinter& printer) {
    const QStringList list = printer.printEngine()->property(kDialogPrinterOptions).toStringList();
    PrintOptions options;
    for (qsizetype i = 0; i + 1 < list.size(); i += 2) {
        const PrintOption option{list[i], list[i + 1]};
        if (!AsksForNothing(option)) options.append(option);
    }
    return options;
}

// "1-3,5" as page ranges; empty when it is no list of pages.
QPageRanges ParsePageRanges(const QString& text) {
    QPageRanges ranges;
    for (const QString& item : text.split(u',')) {
        const QStringList ends = item.split(u'-');
        bool okFrom = false;
        bool okTo = false;
        const int from = ends.first().trimmed().toInt(&okFrom);
        const int to = ends.size() == 2 ? ends.last().trimmed().toInt(&okTo) : from;
        if (!okFrom || (ends.size() == 2 && !okTo) || ends.size() > 2 || from < 1 || to < from)
            return {};
        ranges.addRange(from, to);
    }
    return ranges;
}

// The pages the printer asks for; empty for all of them. The dialog offers
// all pages, a range, or (for a printer) a list of pages; any other print
// range is refused rather than printed as something else. The pages are the
// program's to pick: the print system is not asked to pick them again.
QPageRanges PagesAsked(const QPrinter& printer, PrintOptions& dialogOptions) {
    QPageRanges typed;
    for (const PrintOption& o : dialogOptions)
        if (o.name == QLatin1String(kDialogPageRanges)) typed = ParsePageRanges(o.value);
    dialogOptions.removeIf(
        [](const PrintOption& o) { return o.name == QLatin1String(kDialogPageRanges); });
    switch (printer.printRange()) {
        case QPrinter::AllPages:
            return typed;
        case QPrinter::PageRange:
            return printer.pageRanges();
        default:
            throw GeneralError(kPrintAllOrRange);
    }
}

// What the dialog chose for the printer, as it left it on the printer (whose
// settings it starts from the printer's saved ones), but for the paper,
// which the printer's page says. A printer that prints on one side only
// shows one side chosen.
PrintChoices ChoicesFor(const QPrinter& printer, PrintOptions dialogOptions) {
    PrintChoices choices;
    switch (printer.duplex()) {
        case QPrinter::DuplexNone:
            choices.sides = Sides::OneSided;
            break;
        case QPrinter::DuplexLongSide:
            choices.sides = Sides::LongEdge;
            break;
        case QPrinter::DuplexShortSide:
            choices.sides = Sides::ShortEdge;
            break;
        case QPrinter::DuplexAuto:
            // Turned along the sheet's long edge as it is read.
            choices.sides = printer.pageLayout().orientation() == QPageLayout::Portrait
                                ? Sides::LongEdge
                                : Sides::ShortEdge;
            break;
    }
    choices.grayscale = printer.colorMode() == QPrinter::GrayScale;
    choices.systemOptions = std::move(dialogOptions);
    return choices;
}

}  // namespace

PrintRequest RequestFromQtDialog(QPrinter& printer) {
    PrintOptions dialogOptions = DialogOptions(printer);
    const QPageRanges pages = PagesAsked(printer, dialogOptions);
    PrintRequest request = RequestFromPrinter(printer, WritesToFile(printer),
                                              ChoicesFor(printer, std::move(dialogOptions)));
    request.copies = printer.copyCount();
    request.pages = pages;
    return request;
}

std::optional<PrintRequest> SystemPrintDialogRunner::Run(QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    if (!printerName_.isEmpty()) printer.setPrinterName(printerName_);
    if (!outputFileName_.isEmpty()) printer.setOutputFileName(outputFileName_);
    QPrintDialog dialog(&printer, parent);
    // Printing honours the printer or PDF file, the copy count and a page
    // range. Collation, the current page and the selection it would ignore
    // (copies print one after another, whole), and the page set-up stays the
    // printer's own.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    printerName_ = printer.printerName();
    outputFileName_ = printer.outputFileName();
    return RequestFromQtDialog(printer);
}

}  // namespace korvel
