#pragma once

// Every text the windows and commands of this layer show the user, in one
// place: the title, the pane's instructions, the notice, the delete question,
// the list's column captions, the errors of the Print and Delete commands
// (the errors of printing itself are in printing/texts.h) and the file
// dialog that Print to file asks for the PDF's name with on Windows. The
// captions of controls, menus and windows are part of the Designer forms
// (resources/forms).

#include <QString>
#include <QStringList>

namespace korvel {

// The program's title: the caption of the main window and of every error box.
inline constexpr char kApplicationTitle[] = "Korvel";

// What the message pane shows before any message: how to use the program.
QString InstructionsText();

// The notice's eighteen lines (the notice window, Help > Registration
// Information).
QStringList NoticeLines();

// The list's column captions, left to right.
inline constexpr const char* kColumnCaptions[] = {"   #", "From", "Subject", "Date"};

// The delete question for the file `fileName` (as the list shows names):
// "Delete 0042.msg?".
QString DeleteQuestion(const QString& fileName);

// The file dialog that asks for the PDF's name after Windows' print dialog
// had "Print to file" ticked: its title, its filter, and the error when it
// cannot be shown.
inline constexpr char kPrintToFileTitle[] = "Print to File";
inline constexpr char kPdfFilesFilter[] = "PDF files (*.pdf)";
inline constexpr char kFileDialogFailed[] = "The file dialog could not be opened";

// --- Errors of the commands -------------------------------------------------
// Each is shown as it stands, followed by a full stop.

inline constexpr char kSelectMessageToDelete[] = "Select the message to delete";
inline constexpr char kSelectMessageToPrint[] = "Select a message to print";
inline constexpr char kPrintAllOrRange[] = "Print all pages or a range of pages";

}  // namespace korvel
