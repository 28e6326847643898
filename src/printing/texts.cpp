/*
 * Builds the texts that carry a value by plain concatenation, with names and reasons inserted
 * exactly as passed.
 */
#include "printing/texts.h"

namespace korvel {

QString PrintJobName(const QString& source) {
    const QString program = QStringLiteral("Korvel");
    return source.isEmpty() ? program : program + QStringLiteral(" - ") + source;
}

// Just 1 takes the singular: 0 gives "0 pages".
std::string MessageHasOnlyPages(int pages) {
    return "The message has only " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

std::string CannotCreateFile(const std::string& fileName) {
    return "Cannot create the file " + fileName;
}

std::string CannotWriteFile(const std::string& fileName) {
    return "Cannot write the file " + fileName;
}

std::string CannotReachScheduler(const std::string& server) {
    return "Cannot reach the print scheduler at " + server;
}

std::string SchedulerSilentFor(int seconds) {
    return "The print scheduler did not answer within " + std::to_string(seconds) +
           (seconds == 1 ? " second" : " seconds");
}

std::string PrinterRefusedJob(const std::string& printer, const std::string& reason) {
    return "Printer " + printer + " refused the job: " + reason;
}

// The plural is fixed because PrintOnPrinter calls this after at least one copy was taken and a
// later one failed, so `copies` is 2 or more there.
std::string OnlySomeCopiesSent(int sent, int copies, const std::string& error) {
    return "Only " + std::to_string(sent) + " of " + std::to_string(copies) +
           " copies were sent: " + error;
}

}  // namespace korvel
