#pragma once

// The options a print job carries to a printer: what is saved for the
// printer (the user's and the system's settings, an instance's included)
// with what the user chose for the print over it. Names and values are
// those of the print system (IPP and PPD option names, as lp's -o takes
// them); the submission encodes them on the job.

#include <optional>

#include <QList>
#include <QString>

namespace korvel {

struct PrintOption {
    QString name;
    QString value;
    friend bool operator==(const PrintOption&, const PrintOption&) = default;
};
// In order, each name at most once.
using PrintOptions = QList<PrintOption>;

// The sides of the sheet a job prints on.
enum class Sides { OneSided, LongEdge, ShortEdge };

// What the user chose for a printer: in the print dialog, or on the
// command line.
struct PrintChoices {
    // One side or both; none when the dialog offered no choice.
    std::optional<Sides> sides;
    // The user asked for grey only. Colour is no choice of its own: the
    // dialog leaves a printer at colour unless the user picks grey.
    bool grayscale = false;
    // The paper, as the printer names its page size ("A5"); empty: none.
    QString media;
    // The print system's own options, as its print dialog keeps them and
    // only its submission reads them: on Linux, the printer's own options
    // from its Properties (its PPD: paper source, resolution, quality, ...),
    // pages per sheet, a page set, job options.
    PrintOptions systemOptions;
};

// The options of one job of a single copy on a printer whose saved options
// are `saved`: the saved options, then the system's options chosen over
// them, then the sides (`sides`), the grey (`print-color-mode`) and the
// paper (`media`) over those, each replacing the saved printer option that says the same
// (Duplex, ColorModel, PageSize and PageRegion). Left out is what the
// program does itself or what the document already holds: the copies (each
// job is one copy), the page ranges (the document holds only the pages
// asked for), and the orientation and margins of the page (the document is
// laid out with them); and what asks for nothing: a chosen option without a
// value, a layout of the pages on the sheet with one page per sheet.
PrintOptions JobOptions(const PrintOptions& saved, const PrintChoices& choices);

}  // namespace korvel
