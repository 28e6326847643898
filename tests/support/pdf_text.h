#pragma once

// What a printed PDF holds, read back with poppler's pdftotext and pdfinfo.

#include <QList>
#include <QString>
#include <QStringList>

namespace korvel::test {

// True when pdftotext and pdfinfo are installed; the tests that read PDFs
// skip without them.
bool HavePdfTools();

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
