// korvel-cli-print: the module korvel-cli loads to print. It makes the
// application object that lays out pages with fonts and hands out the part
// of print that draws them; everything it needs of fonts, widgets and the
// print system is linked here, not into korvel-cli.

#include <QApplication>

#include "cli/letter_printer.h"
#include "cli/letter_printing.h"
#include "cli/print_module.h"
#include "cli/system.h"
#include "qtglue/font_faces.h"

QCoreApplication* KorvelCliStartDrawing(int* argc, char** argv) {
    korvel::PrepareDrawing();
    korvel::ChooseFontEngine();
    auto* app = new QApplication(*argc, argv);
    korvel::NameFontStandIns();
    return app;
}

const korvel::LetterPrinter* KorvelCliLetterPrinter() {
    static const korvel::DrawingLetterPrinter printer;
    return &printer;
}
