#pragma once

// Every text the windows and commands of this layer show the user, in one
// place: the title, the pane's instructions, the notice, the delete question,
// the list's column captions and the errors of the Print and Delete
// commands. The captions of controls, menus and windows are part of the
// Designer forms (resources/forms).

#include <string>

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
inline constexpr char kInvalidPrinter[] = "Printer selected is not valid";
inline constexpr char kPrintAllOrRange[] = "Print all pages or a range of pages";

// Submitting jobs to the print scheduler.
std::string CannotReachScheduler(const std::string& server);
std::string SchedulerSilentFor(int seconds);
inline constexpr char kSchedulerClosedConnection[] = "The print scheduler closed the connection";
inline constexpr char kSchedulerNamedNoJob[] =
    "The print scheduler did not say which job it created";
std::string PrinterRefusedJob(const std::string& printer, const std::string& reason);
// `error` after some copies were taken: "Only 2 of 3 copies were sent: ...".
std::string OnlySomeCopiesSent(int sent, int copies, const std::string& error);

}  // namespace korvel
