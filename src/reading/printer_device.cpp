/*
 * Paints text lines one below another on a QPrinter. Open must come first: it begins the painter
 * and measures the line height, tab stops and printable area that WriteLine relies on. Each
 * WriteLine moves y_ down and may set breakPending_, but the page changes only when another line
 * arrives, so a job that ends on a full page adds no blank one.
 */
#include "reading/printer_device.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QTextLayout>

#include "mailstore/errors.h"

namespace korvel {

namespace {

constexpr int kTextLineGap = 2;   // device units added below a line with text
constexpr int kTabStopChars = 8;  // average character widths between tab stops

bool HasText(const QString& line) {
    for (QChar c : line)
        if (c != QLatin1Char('\t')) return true;
    return false;
}

}  // namespace

// The text layout scales a tab stop distance by the device's resolution over
// the screen's, so the distance it is given is in screen pixels. Measured
// once, so the tab stops land where they should on any screen.
qreal PrinterTextDevice::TabDistanceScale(const QFont& font) const {
    constexpr qreal kProbe = 100;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kProbe);
    QTextLayout probe(QStringLiteral("\tx"), font, &printer_);
    probe.setTextOption(option);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e9);
    probe.endLayout();
    // A tab asked to stop at 100 that lands at 1250 gives 12.5. Open divides by this, so the
    // layout's own scaling cancels out; a result of zero or less becomes 1 to keep that division
    // valid.
    const qreal scale = line.cursorToX(1) / kProbe;
    return scale > 0 ? scale : 1;
}

PrinterTextDevice::PrinterTextDevice(QPrinter& printer) : printer_(printer) {}

PrinterTextDevice::~PrinterTextDevice() {
    if (IsOpen()) Close();
}

void PrinterTextDevice::Open() {
    // Only native output needs a printer name; output to a file passes without one.
    if (printer_.outputFormat() == QPrinter::NativeFormat && printer_.printerName().isEmpty() &&
        printer_.outputFileName().isEmpty())
        throw GeneralError("There is no default printer currently selected");
    printer_.setFullPage(false);
    if (!printer_.isValid() || !painter_.begin(&printer_))
        throw GeneralError("Printer selected is not valid");

    font_ = QFont(QStringLiteral("Times New Roman"), 12);
    painter_.setFont(font_);
    const QFontMetricsF metrics(painter_.font(), &printer_);
    tabStop_ = kTabStopChars * metrics.averageCharWidth() / TabDistanceScale(painter_.font());
    lineHeight_ = metrics.height();
    const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
    pageWidth_ = area.width();
    pageHeight_ = area.height();
    y_ = 0;
    pageStarted_ = false;
    breakPending_ = false;
}

void PrinterTextDevice::BreakPageIfPending() {
    if (!breakPending_) return;
    breakPending_ = false;
    printer_.newPage();
    y_ = 0;
    pageStarted_ = false;
}

void PrinterTextDevice::WriteLine(const QString& line) {
    BreakPageIfPending();
    pageStarted_ = true;
    if (!HasText(line)) {
        y_ += lineHeight_;
        if (y_ > pageHeight_) breakPending_ = true;
        return;
    }

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTabStopDistance(tabStop_);
    QTextLayout layout(line, painter_.font(), &printer_);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine())
        part.setLineWidth(pageWidth_);
    layout.endLayout();

    const qreal advance = lineHeight_ + kTextLineGap;
    for (int i = 0; i < layout.lineCount(); ++i) {
        // Checked for each part, since one long line may run on over a page end.
        BreakPageIfPending();
        pageStarted_ = true;
        const QTextLine part = layout.lineAt(i);
        part.draw(&painter_, QPointF(0, y_ - part.y()));
        y_ += advance;
        // With a page height of 1000 and an advance of 50 the limit is 900: the 18th line leaves
        // y_ at 900, so a 19th is still drawn, and its 950 sends the next one to a new page.
        if (y_ > pageHeight_ - 2 * advance) breakPending_ = true;
    }
}

void PrinterTextDevice::StartNewPage() {
    // A break already pending is not doubled, so repeated calls leave no empty page.
    if (pageStarted_) breakPending_ = true;
}

void PrinterTextDevice::Close() {
    if (painter_.isActive()) painter_.end();
}

}  // namespace korvel
