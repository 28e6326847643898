#pragma once

// The part of print that lays out pages: each letter laid out as the window
// prints it, on a printer through the window's own submission or into one
// PDF file. The module korvel-cli-print carries it.

#include "cli/letter_printer.h"

namespace korvel {

class DrawingLetterPrinter final : public LetterPrinter {
public:
    // Lays out and prints, into a PDF file (every letter in the order named,
    // the copies of each together) or on the printer named or the system's
    // default one (a job per copy of each letter, named as the window names
    // its jobs). Needs the widgets' application object.
    int Print(CommandContext& context, const LetterPrintJob& job) const override;
};

}  // namespace korvel
