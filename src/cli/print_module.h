#pragma once

// The entry points of the module korvel-cli loads to print
// (korvel-cli-print), which korvel-cli looks up by these names: the whole
// of what the program and the module agree on besides LetterPrinter.

#include <QtGlobal>

class QCoreApplication;

namespace korvel {
class LetterPrinter;
}

extern "C" {
// Makes the application object for drawing on this system (with `argc` and
// `argv` as main has them, which must outlive it); the caller owns it.
Q_DECL_EXPORT QCoreApplication* KorvelCliStartDrawing(int* argc, char** argv);
// What lays out and prints letters, for as long as the module is loaded.
Q_DECL_EXPORT const korvel::LetterPrinter* KorvelCliLetterPrinter();
}
