#pragma once

// A print as the user asked for it, whoever asked (the print dialog of the
// window's Print command, or the command line): where it goes (a printer or
// a PDF file), how many copies, which pages, on what page; and the one way
// it is carried out.

#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QString>

#include "printing/print_options.h"

namespace korvel {

class PrintSubmitter;
class TPrintBuffer;

struct PrintRequest {
    // Where the copies go: into the PDF file `pdfFile` (an absolute path)
    // when it is not empty, otherwise on the printer `printer`, as the print
    // system names it ("queue", or "queue/instance" for an instance of it,
    // with its own saved options); empty: no printer was chosen.
    QString printer;
    QString pdfFile;
    // How many copies, printed one after another, each starting on a new
    // sheet (at least 1).
    int copies = 1;
    // The pages of each copy (numbered from 1 in each copy); empty: all.
    QPageRanges pages;
    // The page the copies are laid out on (its size, orientation and
    // margins), and the resolution in dots per inch.
    QPageLayout layout;
    int resolution = 1200;
    // What a PDF says of itself (on a printer, each job's document takes its
    // title from the job's name instead).
    QPagedPaintDevice::PdfVersion pdfVersion = QPagedPaintDevice::PdfVersion_1_4;
    QString title;
    QString creator;
    // For a printer: the sides, the grey, the paper and the print system's
    // own options.
    PrintChoices choices;
};

// Prints `buffer` as `request` says. Into a PDF file: one file holding all
// copies, each starting on a new page (SavePdfFile). On a printer: through
// `submitter`, a job of a single copy for each copy, one after another, each
// named `jobName` ("Korvel - 0010.msg") and carrying the request's choices
// over the printer's saved options.
//
// Throws GeneralError:
// - "The message has only <n> pages" when `request.pages` holds none of the
//   message's pages (nothing is printed);
// - for a file: the other errors of SavePdfFile;
// - for a printer: "There is no default printer currently selected" when the
//   request names none; the errors of the submitter when the printer cannot
//   be reached or a copy is not taken, preceded by "Only <k> of <n> copies
//   were sent: " when k copies were taken before (those stay in the queue).
void PrintAsRequested(const TPrintBuffer& buffer, const PrintRequest& request,
                      PrintSubmitter& submitter, const QString& jobName);

}  // namespace korvel
