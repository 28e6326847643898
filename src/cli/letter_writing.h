#pragma once

// What export and archive share: the letters to write, read once by the
// letter reader and written by its threads, or made into what a target
// takes there and handed over in order to one writer, a folder
// made when missing, and a Maildir whose messages are known by their unique
// names.

#include <QByteArray>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "cli/command.h"
#include "cli/mail_format.h"
#include "mailstore/letter_reader.h"

namespace korvel {

// Which order every letter of a mail directory comes in.
enum class AllLetters {
    InListOrder,  // the order of their numbers, as the list shows them
    AsListed,     // the directory's own, for a reader that orders what it keeps
};

// The letters `arguments` name (NamedLetters), in the order named, or
// every letter of the mail directory when it names none, in the order
// `all` says, as a listing the letter reader reads.
LetterListing LettersToWrite(CommandContext& context, const MailFolder& folder,
                             const QStringList& arguments,
                             AllLetters all = AllLetters::InListOrder);

// The letters of `listed` in list order, from their names alone.
LetterListing InListOrder(const LetterListing& listed);

// The letter as the formatting takes it: views of its name and bytes, and
// when it was modified, asked of the system only if wanted (the read's file
// must still be open then, and `letter` there).
LetterFile FileOf(const LetterRead& letter);

// One letter made ready for a target.
struct MadeLetter {
    std::string source;  // the letter's file
    std::string name;    // what the target knows it by (a file name, a Message-ID)
    QByteArray content;
};

// Reads each letter of `listing` once and makes it into what `make` makes
// of it on the reader threads, several at once (`make` must be safe to call
// so), and hands them to `take` on the calling thread in listing order, a
// few made ahead at most; an unreadable letter is told as a failure of the
// command instead. An exception from `make` or `take` ends it.
void MakeAndTake(CommandContext& context, const MailFolder& folder, const LetterListing& listing,
                 const std::function<MadeLetter(const LetterRead&)>& make,
                 const std::function<void(MadeLetter&)>& take);

// Reads each letter of `listing` once and hands it to `write` on the reader
// thread that read it, several at once (`write` must be safe to call so),
// while its file is open. Unreadable letters are told as failures of the
// command, in listing order, once all are read. The first exception from
// `write` ends it: no letter is handed over after it, and it is rethrown
// alone, whatever the other readers meet meanwhile.
void WriteInParallel(CommandContext& context, const MailFolder& folder,
                     const LetterListing& listing,
                     const std::function<void(const LetterRead&)>& write);

// A folder the user named, made when missing (only for the user), and held
// open. Throws CommandFailure.
DirectoryHandle MakeFolder(const std::string& path);

// A Maildir, made when missing (with cur/, new/ and tmp/), whose messages in
// cur/ and new/ are known by their unique names: a file name up to its first
// ':' or ';', whatever flags a mail program gave the message after it. They
// are listed once, at the start; a name written that was not there then is
// created without replacing anything, so a message of the same file name
// that a mail program puts there meanwhile fails the write ("File exists").
class Maildir {
public:
    // Throws CommandFailure.
    explicit Maildir(const std::string& path);

    // Whether a message of the unique name of `fileName` is there (safe to
    // ask while others put).
    bool Holds(const std::string& fileName);
    // Writes `content` as the message `fileName`: over the message of its
    // unique name, in place under its own name, when there is one and
    // `replace` says so; as a new file in cur/ otherwise, never over a file
    // that is there. Throws IoError.
    enum class Existing { Replace, Keep };
    // Returns false when a message was there and kept. Safe to call from
    // several threads at once: a message put twice in a run is written once.
    bool Put(const std::string& fileName, const QByteArray& content, Existing existing);

private:
    // The 32 hexadecimal digits of a unique name of Korvel's own,
    // "<digits>.korvel", as 16 bytes: the names of nearly every message,
    // kept small for a Maildir of many.
    using Digits = std::array<unsigned char, 16>;
    struct DigitsHash {
        std::size_t operator()(const Digits& digits) const noexcept;
    };
    static std::optional<Digits> DigitsOf(std::string_view unique);
    // A message of Korvel's there at the start.
    struct OwnMessage {
        Digits digits;
        std::uint32_t info = 0;  // what follows the unique name (":2,S"), in infos_
        bool inNew = false;
        bool put = false;  // replaced by this run
    };
    // The message of `digits` there at the start, if any.
    OwnMessage* FindOwn(const Digits& digits);
    // Any other message there at the start, under its whole file name.
    struct OtherMessage {
        std::string name;
        bool inNew = false;
        bool put = false;
    };
    DirectoryHandle cur_;
    DirectoryHandle new_;
    DirectoryHandle tmp_;
    std::uint64_t processId_ = 0;  // for the names in tmp/, asked once
    std::mutex mutex_;             // over the messages below
    std::vector<OwnMessage> own_;  // by their digits, each once
    std::vector<std::string> infos_;
    std::unordered_map<std::string, OtherMessage> others_;  // by unique name
    // The messages this run put that were not there at the start.
    std::unordered_set<Digits, DigitsHash> ownAdded_;
    std::unordered_set<std::string> othersAdded_;
};

}  // namespace korvel
