#pragma once

// The letters of a mail directory as the commands find and read them: the
// rows as the window lists them, letters named on the command line, a
// letter's file read whole.

#include <QStringList>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/command.h"
#include "mailstore/letter_reader.h"
#include "mailstore/message_rows.h"

namespace korvel {

// The rows of the mail directory, in list order, as the window lists them
// (the same scan), of every letter that can be read: unlike the window's
// scan, an unreadable letter ends nothing. Each one is told as a failure of
// the command.
MessageRows ListLetters(CommandContext& context, const MailFolder& folder);

// The files of the letters `arguments` name, in the order named: a letter's
// file name (any letter case), or a number: the letter listed with that
// number, or the one whose name is the number and ".msg" (10000.msg, listed
// as 1000), or, for digits, the one listed with a number of the same value
// ("10" for 0010). A name that names no letter, and a number that could name
// several letters in any of these ways ("7" with 0007.msg and 7.msg), are
// told as failures (naming the files) and left out: nothing is guessed.
std::vector<std::string> NamedLetters(CommandContext& context, const MailFolder& folder,
                                      const QStringList& arguments);

// Why the letter `name` of `folder` cannot be read, where what it is says
// more than the reason the file layer gave (`reason`): a directory, or not a
// regular file (a device, a pipe).
QString WhyUnreadable(const MailFolder& folder, const std::string& name, const QString& reason);

// Why the letter `name` of `folder` could not be deleted, the file layer
// giving `reason` (with its code `code`): a read-only letter, a folder that
// cannot be written (with the system's reason), a directory.
QString WhyNotDeleted(const MailFolder& folder, const std::string& name, int code,
                      const QString& reason);

// A letter that cannot be read, and why.
class LetterUnreadable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the letter file `name` of `directory`, read whole, at most as
// much as the window's message pane takes (1 MiB). Throws LetterUnreadable.
std::string ReadLetter(const DirectoryHandle& directory, const std::string& name);

// How the commands that take the letters' whole text read them: whole, up to
// what the message pane holds, an unreadable one noted and the others read.
LetterReadOptions WholeLetters();

}  // namespace korvel
