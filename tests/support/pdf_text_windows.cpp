#include "support/pdf_text.h"

// Under Wine the tests cannot read a PDF: poppler's tools are Linux
// programs, and a Windows program that Wine runs cannot wait for one to
// end. The tests that read PDFs skip, saying so.

namespace korvel::test {

bool HavePdfTools() { return false; }

QString NoPdfToolsReason() {
    return QStringLiteral(
        "poppler's pdftotext and pdfinfo are Linux programs, which a test under Wine cannot run");
}

QString RunPdfTool(const QString&, const QStringList&, const QString&, const QStringList&) {
    return QString();
}

}  // namespace korvel::test
