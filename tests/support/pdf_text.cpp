/*
 * Turns the output of the poppler tools into page counts, page texts and word boxes. Each function
 * runs a tool through RunPdfTool and parses its text, so a failed run ends as 0 or an empty list.
 */
#include "support/pdf_text.h"

#include <QRegularExpression>

namespace korvel::test {

int PdfPageCount(const QString& pdf) {
    static const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    // Without a match captured(1) is empty, and toInt() makes that 0.
    return pages.match(RunPdfTool(QStringLiteral("pdfinfo"), {}, pdf)).captured(1).toInt();
}

QStringList PdfPageTexts(const QString& pdf) {
    QStringList pages = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf,
                                   {QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
    // rest, which is dropped.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<PdfWord> PdfWords(const QString& pdf) {
    static const QRegularExpression pattern(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    QList<PdfWord> words;
    int page = 0;
    const QString boxes = RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox")}, pdf,
                                     {QStringLiteral("-")});
    // Matches come in document order, so a word belongs to the page tag last counted.
    for (const auto& m : pattern.globalMatch(boxes)) {
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words << PdfWord{m.captured(4), page, m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble()};
    }
    return words;
}

}  // namespace korvel::test
