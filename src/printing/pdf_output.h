#pragma once

// The print buffer as a PDF: its lines laid out once per copy on a printer's
// page, kept in memory (what a printer is sent) or saved as a file (Print to
// File). Which printer, how many copies and which pages a PrintRequest
// says (print_request.h).

#include <QByteArray>
#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QString>

#include "reading/print_buffer.h"

namespace korvel {

// A PDF laid out on a printer's page and resolution; `name` is the file it
// is saved as, where it is saved.
struct PdfFile {
    QString name;
    QPageLayout layout;
    int resolution = 1200;
    QPagedPaintDevice::PdfVersion version = QPagedPaintDevice::PdfVersion_1_4;
    QString title;
    QString creator;
};

// `copies` copies of `buffer` as one PDF in memory (`pdf.name` is not used),
// each copy starting on a new page and holding the pages of `pages` (empty:
// all; numbered from 1 in each copy). Throws GeneralError "The message has
// only <n> pages" when `pages` holds none of the message's pages, and
// "Cannot lay out the print job" should the document outgrow memory.
QByteArray PdfData(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                   const PdfFile& pdf);

// The same PDF saved as the file `pdf.name` (an absolute path) through the
// file layer's safe save (WriteFileSafely, by the exact name the user gave,
// through symbolic links): it is laid out completely first, then written beside the old file
// and renamed over it, so a failed job leaves an older file of that name as
// it was and no partial file; anything but a regular file (a folder, a
// device) is refused. Throws the
// errors of PdfData (nothing is written), and GeneralError "Cannot create
// the file <name>" when the file cannot be made (no such folder, no right to
// write there, a folder or a device of that name), "Cannot write the file
// <name>" when writing it fails (a full disk).
void SavePdfFile(const TPrintBuffer& buffer, int copies, const QPageRanges& pages,
                 const PdfFile& pdf);

}  // namespace korvel
