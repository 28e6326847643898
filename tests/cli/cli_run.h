#pragma once

// Runs korvel-cli's commands in the test's own process, on streams of the
// test's own, in a start directory of the test's own.

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

#include "cli/command.h"
#include "cli/system.h"

namespace korvel::test {

struct CliRun {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// What a run is given besides its arguments.
struct CliPlace {
    std::string start;         // the working directory
    std::string menuSettings;  // where the menu's Korvel keeps KORVEL.INI
    std::string winePrefix;
    bool terminal = false;
    int columns = 0;  // of the terminal standard output is; 0 for none
    // Standard output instead of the run's own buffer (CliRun::out stays
    // empty).
    QIODevice* output = nullptr;
    QByteArray input;
    // What print lays out and sends with (none: print cannot be had).
    const LetterPrinter* printer = nullptr;
};

inline CliRun RunCliIn(const CliPlace& place, const QStringList& arguments) {
    QBuffer in;
    in.setData(place.input);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const CliSetUp setUp{.in = in,
                         .out = place.output != nullptr ? *place.output : out,
                         .err = err,
                         .inputIsTerminal = place.terminal,
                         .terminalColumns = place.columns,
                         .startDirectory = place.start,
                         .menuSettingsDirectory = place.menuSettings,
                         .winePrefix = place.winePrefix,
                         .maildirInfoSeparator = MaildirInfoSeparator(),
                         .letterPrinter = place.printer,
                         .noPrinterReason = QStringLiteral("no printer in this test")};
    CliRun run;
    run.status = RunCli(QStringList{QStringLiteral("korvel-cli")} + arguments, setUp);
    run.out = out.data();
    run.err = err.data();
    return run;
}

// The same with the mail directory `directory` given by --dir, started in
// `start`.
inline CliRun RunCliOn(const std::string& directory, const QStringList& arguments,
                       const std::string& start = {}, const LetterPrinter* printer = nullptr) {
    CliPlace place;
    place.start = start.empty() ? directory : start;
    place.printer = printer;
    return RunCliIn(
        place, QStringList{QStringLiteral("--dir"), QString::fromStdString(directory)} + arguments);
}

// The lines of an output, without the last line end.
inline QStringList Lines(const QByteArray& output) {
    QString text = QString::fromUtf8(output);
    if (text.endsWith(u'\n')) text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(u'\n');
}

}  // namespace korvel::test
