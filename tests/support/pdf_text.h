#pragma once

// What a printed PDF holds, read back with poppler's pdftotext and pdfinfo.

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel::test {

// True when pdftotext and pdfinfo are installed and can be run; the tests
// that read PDFs skip without them, with NoPdfToolsReason().
bool HavePdfTools();
QString NoPdfToolsReason();

// The standard output of poppler's `tool` run on the PDF file `pdf` with
// `options` before the file and `after` it; empty when the tool fails. How
// the tools are found is the system's own (pdf_text_posix.cpp; under Wine
// they cannot run, wine_windows.cpp).
QString RunPdfTool(const QString& tool, const QStringList& options, const QString& pdf,
                   const QStringList& after = {});

// The number of pages (0 when the file is no PDF).
int PdfPageCount(const QString& pdf);

// The text of each page, laid out as on the page.
QStringList PdfPageTexts(const QString& pdf);

struct PdfWord {
    QString text;
    int page;
    double xMin, yMin, yMax;
};

// Every word with its box in points from its page's top-left corner; pages
// count from 1.
QList<PdfWord> PdfWords(const QString& pdf);

}  // namespace korvel::test
