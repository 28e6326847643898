#pragma once

// Printing the print buffer: its lines laid out once per copy into a PDF,
// written to a file or kept in memory for a print scheduler. Which printer,
// how many copies and which pages are chosen in the ui's print dialog.

#include <QByteArray>
#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QString>
#include <QStringList>

#include "reading/print_buffer.h"

namespace korvel {

// A PDF file to print into, laid out on a printer's page and resolution.
struct PdfFile {
    QString name;
    QPageLayout layout;
    int resolution = 1200;
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    QString title;
    QString creator;
};

// Prints `copies` copies of `buffer` into one PDF, each copy starting on a
// new page and holding the pages of `pages` (empty: all; numbered from 1 in
// each copy). A regular file, or a new one, takes its name only once it is
// complete: a failed job leaves no partial file, and an older file of that
// name as it was; anything else (a device, a pipe) is written in place.
// Throws GeneralError "Cannot create the file <name>" when it cannot be
// created (nothing is written), "Cannot write the file <name>" when writing
// fails, and "The message has only <n> pages" when `pages` holds none of the
// message's pages.
void PrintIntoPdf(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                  const PdfFile& pdf);

// One copy of `buffer` as a PDF in memory, laid out as PrintIntoPdf lays out
// each copy (`pdf.name` is not used): what a print scheduler is sent. Throws
// GeneralError "The message has only <n> pages" as above, and "Cannot lay out
// the print job" should the document outgrow memory.
QByteArray PrintIntoPdfData(const TPrintBuffer& buffer, const QPageRanges& pages,
                            const PdfFile& pdf);

}  // namespace korvel
