#pragma once

// The command-line program's frame: what it is given from outside, the
// context every command works in (its output, its errors, the mail
// directory), and the base of the commands, each of which parses its own
// options and returns an exit status.

#include <QByteArray>
#include <QCommandLineParser>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mailstore/file_system.h"

namespace korvel {

class LetterPrinter;

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// What the program is given from outside: its standard streams and what it
// would otherwise ask the system. Tests pass their own.
struct CliSetUp {
    QIODevice& in;
    QIODevice& out;
    QIODevice& err;
    // Whether standard input is a terminal a person types into.
    bool inputIsTerminal = false;
    // The working directory, absolute: KORVEL.INI is looked for here first,
    // and relative paths start here.
    std::string startDirectory;
    // Where Korvel started from the desktop menu keeps KORVEL.INI
    // (MenuSettingsDirectory); empty for none.
    std::string menuSettingsDirectory;
    // The Wine prefix whose drives a drive path names (WinePrefixFromEnvironment).
    std::string winePrefix;
    // The Maildir file name's separator of flags (MaildirInfoSeparator).
    char maildirInfoSeparator = ':';
    // What lays out and prints letters (the module loaded for print); none
    // when it could not be had, and `noPrinterReason` says why.
    const LetterPrinter* letterPrinter = nullptr;
    QString noPrinterReason;
};

// Runs the program: `arguments` as main gets them, the program's name first.
// Returns the exit status: 0 done, 1 something failed (each failure told on
// the error stream), 2 a usage error.
int RunCli(const QStringList& arguments, const CliSetUp& setUp);

// Whether the command line `arguments` (as RunCli takes them) runs a
// command that lays out pages (print): that takes the application object of
// the widgets, with fonts, where the others need Qt Core's alone.
bool CommandDrawsPages(const QStringList& arguments);

// Output gathered and written in large pieces.
class Output {
public:
    explicit Output(QIODevice& device) : device_(device) {}
    ~Output() { Flush(); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    void Write(QByteArrayView bytes);
    void Write(const QString& text) { Write(QByteArrayView(text.toUtf8())); }
    void Flush();

private:
    QIODevice& device_;
    QByteArray buffer_;
};

// A command that cannot go on: its message goes to the error stream, the
// exit status is 1.
class CommandFailure : public std::runtime_error {
public:
    explicit CommandFailure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// A command line that a command cannot take: its message and the command's
// usage go to the error stream, the exit status is 2.
class UsageError : public std::runtime_error {
public:
    explicit UsageError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The mail directory a command works on, held open.
struct MailFolder {
    DirectoryHandle directory;
    // Its absolute path, for messages.
    std::string path;
};

// What a command works with.
class CommandContext {
public:
    CommandContext(const CliSetUp& setUp, std::optional<QString> mailDirectory);

    const CliSetUp& SetUp() const { return setUp_; }
    Output& Out() { return out_; }

    // Tells a failure on the error stream ("korvel-cli: <message>") and
    // makes the exit status 1.
    void Fail(const QString& message);
    // The same for the letter file `fileName`: "korvel-cli: 0010.msg: <reason>".
    void FailLetter(const std::string& fileName, const QString& reason);
    // Writes `text` on the error stream as it stands (a question).
    void Ask(const QString& text);
    // The next line typed on standard input; nullopt at its end.
    std::optional<QString> ReadAnswer();

    int Status() const { return failed_ ? kExitFailed : kExitOk; }

    // The mail directory: the one --dir names (typed as in the window's path
    // box), otherwise the one saved in KORVEL.INI of the working directory,
    // otherwise in the one the desktop menu's Korvel keeps, otherwise the
    // default path. Throws CommandFailure when it cannot be entered or
    // listed.
    MailFolder OpenMailDirectory() const;

    // A path the user gave, as the system names it: relative ones start at
    // the working directory.
    std::string UserPath(const QString& path) const;

private:
    const CliSetUp& setUp_;
    std::optional<QString> mailDirectory_;
    Output out_;
    bool failed_ = false;
};

// One subcommand.
class Command {
public:
    virtual ~Command() = default;
    virtual QString Name() const = 0;
    // What follows the command's name in its usage line.
    virtual QString Synopsis() const = 0;
    // One line for the program's help.
    virtual QString Summary() const = 0;
    // Adds the command's options and arguments to `parser`.
    virtual void Define(QCommandLineParser& parser) const = 0;
    // Runs the command on what `parser` parsed; returns the exit status.
    // Throws UsageError, CommandFailure.
    virtual int Run(CommandContext& context, const QCommandLineParser& parser) const = 0;
};

// The commands, in the order the help lists them.
std::vector<std::unique_ptr<Command>> AllCommands();

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeShowCommand();
std::unique_ptr<Command> MakeSearchCommand();
std::unique_ptr<Command> MakePrintCommand();
std::unique_ptr<Command> MakeDeleteCommand();
std::unique_ptr<Command> MakeExportCommand();
std::unique_ptr<Command> MakeArchiveCommand();

}  // namespace korvel
