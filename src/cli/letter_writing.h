#pragma once

// What export and archive share: the letters to write, read and made into
// what a target takes several at once and handed over in order, a folder
// made when missing, and a Maildir whose messages are known by their unique
// names.

#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/command.h"
#include "cli/mail_format.h"

namespace korvel {

// The file names of the letters `arguments` name (NamedLetters), or of every
// letter listed when it names none (ListLetters).
std::vector<std::string> LettersToWrite(CommandContext& context, const MailFolder& folder,
                                        const QStringList& arguments);

// One letter made ready for a target.
struct MadeLetter {
    std::string source;  // the letter's file
    std::string name;    // what the target knows it by (a file name, a Message-ID)
    QByteArray content;
    std::optional<std::string> unreadable;  // why it could not be read
};

// Reads each of the letters `names` of `folder` and makes it into what
// `make` makes of it, several at once (`make` must be safe to call so),
// and hands them to `take` in the order named; an unreadable letter is told
// as a failure of the command instead. `take` may throw, which ends it.
void MakeAndTake(CommandContext& context, const MailFolder& folder,
                 const std::vector<std::string>& names,
                 const std::function<MadeLetter(const LetterFile&)>& make,
                 const std::function<void(MadeLetter&)>& take);

// A folder the user named, made when missing (only for the user), and held
// open. Throws CommandFailure.
DirectoryHandle MakeFolder(const std::string& path);

// A Maildir, made when missing (with cur/, new/ and tmp/), whose messages in
// cur/ and new/ are known by their unique names: a file name up to its first
// ':' or ';', whatever flags a mail program gave the message after it.
class Maildir {
public:
    // Throws CommandFailure.
    explicit Maildir(const std::string& path);

    // The unique name of a Maildir file name.
    static std::string UniqueName(const std::string& fileName);
    bool Holds(const std::string& fileName) const;
    // Writes `content` as the message `fileName`: over the message of its
    // unique name, in place under its own name, when there is one and
    // `replace` says so; as a new file in cur/ otherwise, never over a file
    // that is there. Throws IoError.
    enum class Existing { Replace, Keep };
    // Returns false when a message was there and kept.
    bool Put(const std::string& fileName, const QByteArray& content, Existing existing);

private:
    struct Place {
        bool inNew = false;
        std::string name;
    };
    DirectoryHandle cur_;
    DirectoryHandle new_;
    DirectoryHandle tmp_;
    std::unordered_map<std::string, Place> messages_;
};

}  // namespace korvel
