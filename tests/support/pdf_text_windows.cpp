#include "support/pdf_text.h"

// Under Wine the tests cannot read a PDF: poppler's tools are Linux
// programs, and Wine starts a Linux program for a Windows program without a
// process to wait for (no process id) and without handing it the program's
// pipes, so their output never arrives. The tests that read PDFs skip,
// saying so.

namespace korvel::test {

bool HavePdfTools() { return false; }

QString NoPdfToolsReason() {
    return QStringLiteral(
        "poppler's pdftotext and pdfinfo are Linux programs, whose output a Windows program "
        "under Wine cannot read");
}

QString RunPdfTool(const QString&, const QStringList&, const QString&, const QStringList&) {
    return QString();
}

}  // namespace korvel::test
