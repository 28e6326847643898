#pragma once

// The printer text device: a print job that takes text lines and draws each
// one below the previous one in the printer font.

#include <QFont>
#include <QPainter>
#include <QString>

class QPrinter;

namespace korvel {

class PrinterTextDevice {
public:
    // Prints on `printer`, which must outlive the device.
    explicit PrinterTextDevice(QPrinter& printer);
    // Closes the job if it is still open.
    ~PrinterTextDevice();
    PrinterTextDevice(const PrinterTextDevice&) = delete;
    PrinterTextDevice& operator=(const PrinterTextDevice&) = delete;

    // Opens the job: checks the printer, begins painting on its printable
    // area (the device keeps no margins of its own) and sets the printer font,
    // Times New Roman 12 pt. Throws GeneralError "There is no default printer
    // currently selected" when no printer is chosen and "Printer selected is
    // not valid" when the chosen one cannot be opened.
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

    // Makes the next line start a new page (unless nothing was drawn yet on
    // the current one).
    void StartNewPage();

    // Ends the job and sends it to the printer.
    void Close();

    bool IsOpen() const { return painter_.isActive(); }

private:
    void BreakPageIfPending();
    qreal TabDistanceScale(const QFont& font) const;

    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    qreal tabStop_ = 0;
    qreal lineHeight_ = 0;
    qreal pageWidth_ = 0;
    qreal pageHeight_ = 0;
    qreal y_ = 0;
    bool pageStarted_ = false;   // something was drawn on the current page
    bool breakPending_ = false;  // the next line goes on a new page
};

}  // namespace korvel
