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
#include <string_view>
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
    // The width in columns of the terminal standard output is; 0 when it is
    // no terminal (a pipe, a file).
    int terminalColumns = 0;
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

// Runs the program: `arguments` as main gets them, the program's name first,
// each as ArgumentText makes it where the system gives bytes, so that every
// name the file system holds can be given. Returns the exit status: 0 done,
// 1 something failed (each failure told on the error stream), 2 a usage
// error.
int RunCli(const QStringList& arguments, const CliSetUp& setUp);

// An argument the system gives as bytes (POSIX), as text that keeps every
// byte: valid UTF-8 is its text, and each byte outside it becomes a
// character of its own (U+DC80 to U+DCFF, which no text holds), so that
// ArgumentBytes gives the bytes back. ArgumentBytes gives any other text as
// UTF-8, the file system's encoding.
QString ArgumentText(std::string_view bytes);
std::string ArgumentBytes(const QString& argument);
// An argument as it may be shown: its bytes as the file system's name.
QString ShownArgument(const QString& argument);

// `text` as it may go to a terminal: every control character (below U+0020,
// and DEL) in caret notation ("^[" for ESC, "^I" for a tab), so that no name
// or text breaks a line or sends the terminal a command.
QString Visible(const QString& text);

// Whether the command line `arguments` (as RunCli takes them) runs a
// command that lays out pages (print): that takes the application object of
// the widgets, with fonts, where the others need Qt Core's alone.
bool CommandDrawsPages(const QStringList& arguments);

// Standard output that could not be written: the command ends, with
// "korvel-cli: write error: <reason>" on the error stream and exit status 1;
// with nothing on it when the reason is a closed pipe (`| head`), as the
// reader has all it wanted.
class OutputFailure : public std::runtime_error {
public:
    OutputFailure(const QString& reason, bool closedPipe)
        : std::runtime_error(reason.toStdString()), closedPipe_(closedPipe) {}
    bool ClosedPipe() const { return closedPipe_; }

private:
    bool closedPipe_;
};

// Writes `bytes` whole on `device` and through to the system. Throws
// OutputFailure.
void WriteThrough(QIODevice& device, QByteArrayView bytes);

// Output gathered and written in large pieces. Once a write failed
// (OutputFailure), nothing more is written.
class Output {
public:
    explicit Output(QIODevice& device) : device_(device) {}
    // What is left is written when the command has ended; a failure then
    // is told by the command's end (Flush), never here.
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    // Throw OutputFailure.
    void Write(QByteArrayView bytes);
    void Write(const QString& text) { Write(QByteArrayView(text.toUtf8())); }
    void Flush();

private:
    QIODevice& device_;
    QByteArray buffer_;
    bool failed_ = false;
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
    // As --dir gave it or KORVEL.INI saved it.
    std::string typed;
};

// The mail directory a command is to work on, before it is entered.
struct ChosenMailDirectory {
    std::string typed;                  // as --dir gave it or KORVEL.INI saved it
    std::string winePrefix;             // where its drive letter is looked for
    std::optional<std::string> target;  // where it is; none: its drive is not in the prefix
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
    // listed. (Beside the letters, in letters.cpp.)
    MailFolder OpenMailDirectory() const;
    // The same in two steps: which directory, then entering it. Choosing
    // throws CommandFailure when the settings cannot be read.
    ChosenMailDirectory ChooseMailDirectory() const;
    MailFolder OpenMailDirectory(const ChosenMailDirectory& chosen) const;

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
