#pragma once

// What the print command hands the part of the program that lays out pages.
// That part takes the libraries of fonts, widgets and the print system, so
// it lives in a module of its own (korvel-cli-print, whose entry points are
// print_module.h), loaded only to print: the other commands start without
// them.

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

#include "cli/command.h"

namespace korvel {

// A print as the command line asks for it.
struct LetterPrintJob {
    QStringList letters;             // as named on the command line
    std::optional<QString> printer;  // --printer; none: the system's default
    std::optional<QString> pdfFile;  // --pdf, as given
    bool replacePdf = false;         // --force: a file of that name may be replaced
    int copies = 1;
};

class LetterPrinter {
public:
    virtual ~LetterPrinter() = default;
    // Prints the letters of `job` from the context's mail directory; returns
    // the exit status. Throws CommandFailure.
    virtual int Print(CommandContext& context, const LetterPrintJob& job) const = 0;
};

}  // namespace korvel
