#pragma once

// What the command-line program asks of the system it runs on, one unit per
// system (chosen by CMake): the console's text encoding, whether input comes
// from a terminal, and where the desktop menu's Korvel keeps its settings.

#include <QIODevice>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "mailstore/file_system.h"

namespace korvel {

// What an entry of a directory is (links followed), as far as telling why it
// cannot be read or deleted needs it.
enum class EntryKind { Missing, File, ReadOnlyFile, Directory, Other };
EntryKind KindOfEntry(const DirectoryHandle& directory, const std::string& name);

// Why entries cannot be made or removed in `directory`, in the system's
// words; empty when they can, or when the system does not say.
std::string WhyFolderUnwritable(const DirectoryHandle& directory);

enum class StandardStream { Output, Error };

// The device to write standard output or error through, open for writing
// (standard error unbuffered). On Windows' console it hands the console
// whole text: UTF-16 through the console's wide-character call, a whole
// buffer at a time and never a character cut in two, as a console decodes
// each write alone. Anything else (a terminal elsewhere, a pipe, a file)
// gets the UTF-8 bytes as written.
std::unique_ptr<QIODevice> OpenStandardStream(StandardStream stream);

// Makes the lines the program writes end with LF alone (Windows' C library
// would end them with CR LF; elsewhere there is nothing to do).
void PrepareConsole();

// Before the application object of a command that lays out pages is made:
// that object draws for no screen (on Linux it would otherwise want a
// display; Windows' own platform needs none).
void PrepareDrawing();

// The folder that holds the running program's file, from the system (not
// from the command line, which a caller chooses); empty when it cannot be
// told.
std::string ProgramDirectory();

// The file name of a loadable module named `name` on this system
// ("korvel-cli-print.so", "korvel-cli-print.dll").
std::string ModuleFileName(const std::string& name);

// The program's arguments as RunCli takes them: on POSIX `bytes`, as the
// system gave them (taken before the application object is made), each
// through ArgumentText; on Windows, where the system gives text, the
// application's own.
QStringList ProgramArguments(const std::vector<std::string>& bytes);

// Makes the signals that stop the program from a terminal or a session
// (Ctrl-C, SIGTERM, SIGHUP; on Windows the console's Ctrl+C, Ctrl+Break and
// close events) undo the writes under way first (UndoInterruptedWrites,
// interrupt_undo.h); the program then ends as the signal would have ended
// it.
void UndoWritesOnInterrupt();

// True when standard input is a terminal that a person types into.
bool StandardInputIsTerminal();

// The width in columns of the terminal (the console) standard output is:
// COLUMNS where it is set to a number, else the terminal's own; 0 when
// standard output is no terminal.
int StandardOutputColumns();

// The folder where Korvel started from the desktop menu keeps its settings
// file: ${XDG_CONFIG_HOME:-~/.config}/korvel on Linux (an empty or relative
// XDG_CONFIG_HOME counts as not set), %APPDATA%\Korvel on Windows; empty
// when it cannot be formed.
std::string MenuSettingsDirectory();

// The character that separates a Maildir file's unique name from its flags:
// ':' where file names may hold it, ';' on Windows, where they may not.
char MaildirInfoSeparator();

}  // namespace korvel
