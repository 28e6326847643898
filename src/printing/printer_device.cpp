#include "printing/printer_device.h"

#include <utility>

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QTextLayout>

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
    QTextLayout probe(QStringLiteral("\tx"), font, &device_);
    probe.setTextOption(option);
    probe.beginLayout();
    QTextLine line = probe.createLine();
    line.setLineWidth(1e9);
    probe.endLayout();
    const qreal scale = line.cursorToX(1) / kProbe;
    return scale > 0 ? scale : 1;
}

PrinterTextDevice::PrinterTextDevice(QPagedPaintDevice& device, Check check)
    : device_(device), check_(std::move(check)) {}

PrinterTextDevice::~PrinterTextDevice() {
    if (painter_.isActive()) painter_.end();
}

void PrinterTextDevice::Open() {
    font_ = QFont(QFont(QStringLiteral("Times New Roman"), 12), &device_);
    const QFontMetricsF metrics(font_, &device_);
    tabStop_ = kTabStopChars * metrics.averageCharWidth() / TabDistanceScale(font_);
    lineHeight_ = metrics.height();
    const QRect area = device_.pageLayout().paintRectPixels(device_.logicalDpiY());
    pageWidth_ = area.width();
    pageHeight_ = area.height();
    StartCopy();
}

void PrinterTextDevice::StartCopy() {
    y_ = 0;
    page_ = 0;
    pageStarted_ = false;
    breakPending_ = false;
    printing_ = false;
}

// The first printed page begins the job; every later one takes a new sheet.
void PrinterTextDevice::TakeSheet() {
    if (!sheetUsed_) {
        const bool began = painter_.begin(&device_);
        check_(began);
        if (!began) return;
        painter_.setFont(font_);
        sheetUsed_ = true;
    } else {
        check_(device_.newPage());
    }
    printing_ = true;
}

void PrinterTextDevice::StartPageIfNeeded() {
    if (breakPending_) {
        breakPending_ = false;
        pageStarted_ = false;
        y_ = 0;
    }
    if (pageStarted_) return;
    pageStarted_ = true;
    ++page_;
    printing_ = false;
    if (pages_.isEmpty() || pages_.contains(page_)) TakeSheet();
}

void PrinterTextDevice::WriteLine(const QString& line) {
    StartPageIfNeeded();
    if (!HasText(line)) {
        y_ += lineHeight_;
        if (y_ > pageHeight_) breakPending_ = true;
        return;
    }

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    option.setTabStopDistance(tabStop_);
    QTextLayout layout(line, font_, &device_);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    for (QTextLine part = layout.createLine(); part.isValid(); part = layout.createLine())
        part.setLineWidth(pageWidth_);
    layout.endLayout();

    const qreal advance = lineHeight_ + kTextLineGap;
    for (int i = 0; i < layout.lineCount(); ++i) {
        StartPageIfNeeded();
        const QTextLine part = layout.lineAt(i);
        if (printing_) part.draw(&painter_, QPointF(0, y_ - part.y()));
        y_ += advance;
        if (y_ > pageHeight_ - 2 * advance) breakPending_ = true;
    }
}

void PrinterTextDevice::Close() {
    if (!painter_.isActive()) return;
    check_(painter_.end());
}

}  // namespace korvel
