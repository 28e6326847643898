#pragma once

// Every text of the printing layer that the user sees: the errors of laying
// out a print, of writing it into a PDF file and of sending it to a printer.
// Each is shown as it stands, followed by a full stop.

#include <string>

#include <QString>

namespace korvel {

// The name of the print jobs for the message from the file `source`
// ("Korvel - 0010.msg"); just "Korvel" when the print holds no message (the
// instructions shown before any message).
QString PrintJobName(const QString& source);

// A page range that holds none of the message's pages.
std::string MessageHasOnlyPages(int pages);
// A PDF file that cannot be made, or written completely.
std::string CannotCreateFile(const std::string& fileName);
std::string CannotWriteFile(const std::string& fileName);
inline constexpr char kCannotLayOutPrintJob[] = "Cannot lay out the print job";

// No printer was chosen, and the system has no default one.
inline constexpr char kNoDefaultPrinter[] = "There is no default printer currently selected";
// The printer the dialog names does not exist (any more).
inline constexpr char kInvalidPrinter[] = "Printer selected is not valid";

// Submitting jobs to the print scheduler.
std::string CannotReachScheduler(const std::string& server);
std::string SchedulerSilentFor(int seconds);
inline constexpr char kSchedulerClosedConnection[] = "The print scheduler closed the connection";
inline constexpr char kSchedulerNamedNoJob[] =
    "The print scheduler did not say which job it created";
std::string PrinterRefusedJob(const std::string& printer, const std::string& reason);
// The reasons of a printer's driver on Windows, which tells none of its own
// through Qt's printer: the job's state is all there is to say.
inline constexpr char kJobNotStarted[] = "the job could not be started";
inline constexpr char kJobNotFinished[] = "the job could not be finished";
// `error` after some copies were taken: "Only 2 of 3 copies were sent: ...".
std::string OnlySomeCopiesSent(int sent, int copies, const std::string& error);

}  // namespace korvel
