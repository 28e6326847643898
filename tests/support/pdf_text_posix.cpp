/*
 * Finds the poppler tools on the search path and runs them one at a time, waiting for each to end
 * before its output is read.
 */
#include <QProcess>
#include <QStandardPaths>

#include "support/pdf_text.h"

// The tools from the search path, given the PDF file by its name.

namespace korvel::test {

bool HavePdfTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty();
}

QString NoPdfToolsReason() {
    return QStringLiteral("poppler-utils (pdftotext, pdfinfo) are not installed");
}

QString RunPdfTool(const QString& tool, const QStringList& options, const QString& pdf,
                   const QStringList& after) {
    QProcess process;
    process.start(tool, options + QStringList{pdf} + after);
    // A tool that cannot start, runs past 60 seconds or exits with a code other than 0 gives the
    // empty string.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace korvel::test
