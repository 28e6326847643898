#include "ui/print_dialog.h"

// Windows' print dialog, called directly: Qt's print dialog on Windows is the
// newer PrintDlgEx, which Wine only stands in for by the classic dialog and
// whose answers then lose "Print to file" and the pages asked for, so that a
// player running Korvel under Wine would print everything on the printer
// while asking for two pages in a file. The classic dialog (PrintDlg) hands
// every choice back on Windows and under Wine alike.

#include <windows.h>
// commdlg.h needs windows.h first.
#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include <QDir>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>
#include <QWidget>

#include "mailstore/errors.h"
#include "printing/printer_request.h"
#include "printing/texts.h"
#include "ui/texts.h"

namespace korvel {

namespace {

// The highest page number the dialog accepts: the pages are counted only
// when the message is laid out on the printer chosen.
constexpr WORD kLastPage = 0xFFFF;

// A DEVNAMES naming `printer`, so that the dialog offers it first (no driver
// and port: the dialog looks them up). Null when there is none to name.
HGLOBAL DevNamesFor(const QString& printer) {
    if (printer.isEmpty() || QPrinterInfo::printerInfo(printer).isNull()) return nullptr;
    const std::wstring name = printer.toStdWString();
    // The offsets count characters from the structure's start: the driver's
    // empty name, the printer's name, the port's empty name.
    const WORD header = sizeof(DEVNAMES) / sizeof(wchar_t);
    const size_t chars = 1 + name.size() + 1 + 1;
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVNAMES) + chars * sizeof(wchar_t));
    if (!memory) return nullptr;
    auto* names = static_cast<DEVNAMES*>(GlobalLock(memory));
    auto* text = reinterpret_cast<wchar_t*>(names);
    names->wDriverOffset = header;
    names->wDeviceOffset = static_cast<WORD>(header + 1);
    names->wOutputOffset = static_cast<WORD>(header + 1 + name.size() + 1);
    std::memcpy(text + names->wDeviceOffset, name.c_str(), name.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

QString PrinterNameIn(HGLOBAL devNames) {
    if (!devNames) return {};
    const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames));
    if (!names) return {};
    const QString name =
        QString::fromWCharArray(reinterpret_cast<const wchar_t*>(names) + names->wDeviceOffset);
    GlobalUnlock(devNames);
    return name;
}

// The page and orientation chosen for the printer (its Properties), onto
// `printer`, and the sides and colour chosen into `choices`; the rest of the
// driver's settings stay the driver's, as does what was not chosen.
void TakePrinterSettings(HGLOBAL devMode, QPrinter& printer, PrintChoices& choices) {
    if (!devMode) return;
    const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(devMode));
    if (!mode) return;
    if (mode->dmFields & DM_PAPERSIZE) {
        const QPageSize::PageSizeId id = QPageSize::id(mode->dmPaperSize);
        if (id != QPageSize::Custom) printer.setPageSize(QPageSize(id));
    }
    if (mode->dmFields & DM_ORIENTATION) {
        printer.setPageOrientation(mode->dmOrientation == DMORIENT_LANDSCAPE
                                       ? QPageLayout::Landscape
                                       : QPageLayout::Portrait);
    }
    if (mode->dmFields & DM_DUPLEX) {
        switch (mode->dmDuplex) {
            case DMDUP_VERTICAL:
                choices.sides = Sides::LongEdge;
                break;
            case DMDUP_HORIZONTAL:
                choices.sides = Sides::ShortEdge;
                break;
            default:
                choices.sides = Sides::OneSided;
        }
    }
    if (mode->dmFields & DM_COLOR) choices.grayscale = mode->dmColor == DMCOLOR_MONOCHROME;
    GlobalUnlock(devMode);
}

}  // namespace

// With Windows' own save dialog, called directly as the print dialog is: Qt's
// file dialog keeps the folders it visited in the registry
// (HKCU\Software\QtProject\OrganizationDefaults\FileDialog), and Korvel
// keeps nothing there. The dialog leaves the current folder, where KORVEL.INI
// is kept, as it was.
QString AskForOutputFile(QWidget* parent, const QString& lastFile) {
    QString suggested = lastFile;
    if (suggested.isEmpty()) {
        const QString documents =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        suggested = QDir(documents.isEmpty() ? QDir::homePath() : documents)
                        .filePath(QStringLiteral("print.pdf"));
    }
    // The filter is pairs of a caption and a pattern, each ended by a NUL,
    // and an empty one after the last.
    std::wstring filter = QString::fromLatin1(kPdfFilesFilter).toStdWString();
    filter += std::wstring(L"\0*.pdf\0", 8);
    filter += L'\0';
    const std::wstring title = QString::fromLatin1(kPrintToFileTitle).toStdWString();
    // The longest path Windows names, and its NUL.
    constexpr std::size_t kNameChars = 32768;
    std::wstring name(kNameChars, L'\0');
    for (const std::wstring& offered :
         {QDir::toNativeSeparators(suggested).toStdWString(), std::wstring()}) {
        std::fill(name.begin(), name.end(), L'\0');
        offered.copy(name.data(), std::min(offered.size(), kNameChars - 1));
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = static_cast<DWORD>(kNameChars);
        dialog.lpstrTitle = title.c_str();
        dialog.lpstrDefExt = L"pdf";
        dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                       OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
        if (GetSaveFileNameW(&dialog)) return QString::fromWCharArray(name.c_str());
        const DWORD failure = CommDlgExtendedError();
        if (failure == 0) return {};  // cancelled
        // A name the dialog cannot offer (a folder gone meanwhile): asked
        // again with none.
        if (failure != FNERR_INVALIDFILENAME) break;
    }
    throw GeneralError(kFileDialogFailed);
}

std::optional<PrintRequest> SystemPrintDialogRunner::Run(QWidget* parent) {
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = parent ? reinterpret_cast<HWND>(parent->window()->winId()) : nullptr;
    dialog.hDevNames = DevNamesFor(printerName_);
    // Korvel prints the copies itself, one job each: the dialog hands the
    // count back rather than leaving it to the driver (no
    // PD_USEDEVMODECOPIESANDCOLLATE). A missing printer is Korvel's error to
    // report, as for a printer that vanished before the print. "Print to
    // file" starts unticked: Wine's dialog never clears the flag once it was
    // passed in, so a box the user unticked would still print into a file.
    dialog.Flags = PD_NOSELECTION | PD_NOWARNING;
    dialog.nCopies = 1;
    dialog.nMinPage = 1;
    dialog.nMaxPage = kLastPage;
    dialog.nFromPage = 1;
    dialog.nToPage = 1;
    const bool confirmed = PrintDlgW(&dialog);
    const DWORD failure = confirmed ? 0 : CommDlgExtendedError();
    const QString printerName = PrinterNameIn(dialog.hDevNames);
    QPrinter printer(QPrinter::HighResolution);
    PrintChoices choices;
    if (confirmed) {
        // The printer first: naming it sets the printer's own defaults.
        printer.setPrinterName(printerName);
        TakePrinterSettings(dialog.hDevMode, printer, choices);
    }
    if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
    if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
    if (failure == PDERR_NODEFAULTPRN) throw GeneralError(kNoDefaultPrinter);
    // Any other failure of the dialog (a printer it cannot open) is told
    // rather than taken for a cancel.
    if (failure != 0) throw GeneralError(kInvalidPrinter);
    if (!confirmed) return std::nullopt;  // cancelled

    QString outputFile;
    if (dialog.Flags & PD_PRINTTOFILE) {
        outputFile = AskForOutputFile(parent, outputFileName_);
        if (outputFile.isEmpty()) return std::nullopt;
    }
    printer.setOutputFileName(outputFile);
    printerName_ = printerName;
    outputFileName_ = outputFile;

    // A file named *.pdf makes Qt's PDF printer of the printer, whose page
    // and resolution the PDF is laid out on.
    PrintRequest request = RequestFromPrinter(printer, !outputFile.isEmpty(), std::move(choices));
    request.copies = dialog.nCopies;
    if (dialog.Flags & PD_PAGENUMS) request.pages.addRange(dialog.nFromPage, dialog.nToPage);
    return request;
}

}  // namespace korvel
