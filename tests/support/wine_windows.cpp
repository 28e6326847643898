// What the tests of the Windows build need of Wine, which runs them, in one
// place. Linked into every test program of that build; the build's side of
// it is tools/windows/wine.cmake (Wine as CTest's emulator, the test
// environment's Qt settings), and the printing test's print scheduler is
// the one every test's scheduler has (print-scheduler.sh).
//
// - Qt's settings: Wine hands a Windows program no environment variable
//   whose name starts with QT_, so a test's Qt settings (the platform, its
//   fonts and screens, the scale factor) travel as KORVEL_WINE_QT_...; each
//   goes back under its own name before the test's main() makes the
//   application, which reads them.
// - Fonts: the tests run on Qt's offscreen platform with the Liberation
//   fonts only (QT_QPA_FONTDIR). The faces that stand in there for Arial and
//   Times New Roman are the ones the program itself names
//   (NameFontStandIns), so the windows measure their texts as on Linux.
// - PDFs cannot be read back: poppler's tools are Linux programs, and Wine
//   starts a Linux program for a Windows program without a process to wait
//   for (no process id) and without handing it the program's pipes, so
//   their output never arrives. The tests that read PDFs skip, saying so
//   (the Windows half of pdf_text.h).

#include <QProcessEnvironment>
#include <QString>
#include <QtGlobal>

#include "support/pdf_text.h"

namespace {

void PrepareForWine() {
    const QString prefix = QStringLiteral("KORVEL_WINE_");
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys()) {
        if (!name.startsWith(prefix + "QT_", Qt::CaseInsensitive)) continue;
        qputenv(name.mid(prefix.size()).toLocal8Bit().constData(),
                environment.value(name).toLocal8Bit());
    }
}

}  // namespace

Q_CONSTRUCTOR_FUNCTION(PrepareForWine)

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
