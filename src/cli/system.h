#pragma once

// What the command-line program asks of the system it runs on, one unit per
// system (chosen by CMake): the console's text encoding, whether input comes
// from a terminal, and where the desktop menu's Korvel keeps its settings.

#include <string>

namespace korvel {

// Makes the console show the UTF-8 the program writes, its lines ended by LF
// (Windows' console has a code page of its own, and its C library would end
// lines with CR LF; elsewhere there is nothing to do).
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

// Makes the signals that stop the program from a terminal or a session
// (Ctrl-C, SIGTERM, SIGHUP; on Windows the console's Ctrl+C, Ctrl+Break and
// close events) undo the writes under way first (UndoInterruptedWrites,
// interrupt_undo.h); the program then ends as the signal would have ended
// it.
void UndoWritesOnInterrupt();

// True when standard input is a terminal that a person types into.
bool StandardInputIsTerminal();

// The folder where Korvel started from the desktop menu keeps its settings
// file: ${XDG_CONFIG_HOME:-~/.config}/korvel on Linux (an empty or relative
// XDG_CONFIG_HOME counts as not set), %APPDATA%\Korvel on Windows; empty
// when it cannot be formed.
std::string MenuSettingsDirectory();

// The character that separates a Maildir file's unique name from its flags:
// ':' where file names may hold it, ';' on Windows, where they may not.
char MaildirInfoSeparator();

}  // namespace korvel
