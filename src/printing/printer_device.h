#pragma once

// The printer text device: a print job that takes text lines and draws each
// one below the previous one in the printer font.

#include <functional>

#include <QFont>
#include <QPageRanges>
#include <QPainter>
#include <QString>

class QPagedPaintDevice;

namespace korvel {

class PrinterTextDevice {
public:
    // Judges what the paint device reported: whether painting began (the
    // job's first page), whether it accepted a new page, and whether the job
    // ended well. Throws to abandon the job.
    using Check = std::function<void(bool ok)>;

    // Prints on `device` (a printer, or a PDF writer), which must outlive the
    // device; `check` sees every report of the paint device.
    PrinterTextDevice(QPagedPaintDevice& device, Check check);
    // Ends the job if it is still open, without checking it: a job abandoned
    // by an error ends here.
    ~PrinterTextDevice();
    PrinterTextDevice(const PrinterTextDevice&) = delete;
    PrinterTextDevice& operator=(const PrinterTextDevice&) = delete;

    // Only the pages in `pages` are printed; each copy numbers its pages from
    // 1, and pages outside the ranges are laid out but take no sheet. Empty
    // ranges print every page. Set before the first line.
    void SetPages(const QPageRanges& pages) { pages_ = pages; }

    // Readies the device: the printer font, Times New Roman 12 pt, measured
    // on the paint device, and its printable area (the device keeps no
    // margins of its own). Painting begins with the first page that is
    // printed, so a job that prints no page never begins.
    void Open();

    // Draws one line below the previous one. Tabs stop every eight average
    // character widths. A line with text (any character but a tab) advances
    // by the font height plus 2 device units, a line without text by the font
    // height. A page ends when the next line would start lower than the
    // printable height less twice the advance of a text line just drawn, or,
    // after a line without text, lower than the printable height. A line
    // wider than the page is broken after the last character that fits and
    // goes on at the left edge below.
    void WriteLine(const QString& line);

    // The next line starts page 1 of a new copy, on a new sheet unless
    // nothing was printed yet.
    void StartCopy();

    // Ends the job (if it began) and checks how it ended.
    void Close();

    // The job has begun: some page was printed.
    bool Printed() const { return sheetUsed_; }

    // The pages laid out so far in the current copy.
    int Pages() const { return page_; }

    bool IsOpen() const { return painter_.isActive(); }

private:
    void StartPageIfNeeded();
    void TakeSheet();
    qreal TabDistanceScale(const QFont& font) const;

    QPagedPaintDevice& device_;
    Check check_;
    QPainter painter_;
    QPageRanges pages_;
    QFont font_;
    qreal tabStop_ = 0;
    qreal lineHeight_ = 0;
    qreal pageWidth_ = 0;
    qreal pageHeight_ = 0;
    qreal y_ = 0;
    int page_ = 0;               // the page of the copy being laid out, from 1
    bool pageStarted_ = false;   // something was laid out on the current page
    bool breakPending_ = false;  // the next line goes on a new page
    bool printing_ = false;      // the current page is printed, on its own sheet
    bool sheetUsed_ = false;     // some page was printed on the device
};

}  // namespace korvel
