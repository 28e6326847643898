#pragma once

// Every text the windows and commands of this layer show the user, in one
// place: the title, the pane's instructions, the notice, the delete question,
// the list's column captions and the errors of the Print and Delete
// commands (the errors of printing itself are in printing/texts.h). The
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

// The name of the print jobs for the message from the file `source`
// ("Korvel - 0010.msg"); just "Korvel" when the print buffer holds no
// message (the instructions shown before any message).
QString PrintJobName(const QString& source);

// --- Errors of the commands -------------------------------------------------
// Each is shown as it stands, followed by a full stop.

inline constexpr char kSelectMessageToDelete[] = "Select the message to delete";
inline constexpr char kSelectMessageToPrint[] = "Select a message to print";
inline constexpr char kNoDefaultPrinter[] = "There is no default printer currently selected";
inline constexpr char kPrintAllOrRange[] = "Print all pages or a range of pages";

}  // namespace korvel
