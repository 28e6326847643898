/*
 * Finds the mail directory a command works on, turns arguments into the file names of letters in
 * it, and reads letters or tells why one could not be read or deleted. ChooseMailDirectory settles
 * on a path, and OpenMailDirectory enters it and gives the MailFolder whose open handle the letter
 * functions work through. Trouble with the directory or the settings throws CommandFailure and
 * ends the command. Trouble with one listed or named letter is told to the context and the others
 * go on, while ReadLetter throws to its caller.
 */
#include "cli/letters.h"

#include <algorithm>
#include <optional>

#include "cli/system.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/letter_reader.h"
#include "mailstore/list_order.h"
#include "mailstore/mail_directory.h"
#include "mailstore/message_scan.h"
#include "mailstore/message_summary.h"
#include "mailstore/texts.h"
#include "mailstore/typed_path.h"
#include "qtglue/text_codec.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

// Empty text is no number: Value would make "0" of it, and a file name without a number would then
// answer to "0".
bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The value of a number of digits, without leading zeros.
std::string_view Value(std::string_view digits) {
    // "0010" gives "10", and "0000", with no other digit to start at, gives "0". Values are
    // compared as text, so a number of any length cannot overflow.
    const auto first = digits.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
}

std::string_view NumberOf(const std::string& name) {
    return std::string_view(name).substr(0, MessageNumberLength(name));
}

// The name without its ".msg" (any case).
std::string_view Stem(const std::string& name) {
    // Cuts four characters without looking at them, so `name` must already be known to have the
    // ending. The result is a view into `name`.
    return std::string_view(name).substr(0, name.size() - 4);
}

std::vector<std::string> Matching(const std::vector<std::string>& names,
                                  const std::function<bool(const std::string&)>& matches) {
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (matches(name)) found.push_back(name);
    return found;
}

}  // namespace

// The mail directory's resolution, as the window's path box resolves it.
MailFolder CommandContext::OpenMailDirectory() const {
    return OpenMailDirectory(ChooseMailDirectory());
}

ChosenMailDirectory CommandContext::ChooseMailDirectory() const {
    ChosenMailDirectory chosen;
    // A directory given for this command wins, and the saved settings are then not read at all.
    if (mailDirectory_) {
        chosen.typed = ArgumentBytes(*mailDirectory_);
    } else {
        std::optional<std::string> saved;
        // The start directory's settings come before the menu's, and the first place with a saved
        // directory ends the search.
        for (const std::string& place : {setUp_.startDirectory, setUp_.menuSettingsDirectory}) {
            if (place.empty()) continue;
            try {
                saved = ReadSavedMailDirectory(DirectoryHandle::Open(place));
            } catch (const IoError& error) {
                // Settings that cannot be read end the command: going on to the next place or the
                // default could pick another mail directory than the saved one.
                throw CommandFailure(
                    SettingsUnreadable(PathFromBytes(place), QString::fromStdString(error.what())));
            }
            if (saved) break;
        }
        chosen.typed = saved.value_or(kDefaultMailDirectory);
    }
    chosen.winePrefix = WinePrefixFrom(setUp_.startDirectory, setUp_.winePrefix);
    // The target may be empty, when the typed path's drive is not in the prefix. OpenMailDirectory
    // turns that into the failure.
    chosen.target = ResolveTypedPath(chosen.typed, chosen.winePrefix);
    return chosen;
}

MailFolder CommandContext::OpenMailDirectory(const ChosenMailDirectory& chosen) const {
    const std::string& typed = chosen.typed;
    if (!chosen.target)
        throw CommandFailure(
            NoDriveInPrefix(PathFromBytes(typed), PathFromBytes(chosen.winePrefix)));
    MailFolder folder;
    folder.typed = typed;
    folder.directory =
        DirectoryHandle::Enter(DirectoryHandle::Open(setUp_.startDirectory), *chosen.target);
    if (!folder.directory.IsOpen())
        throw CommandFailure(CannotEnterDirectory(PathFromBytes(typed)));
    // The path comes from the opened handle, while `typed` keeps the user's own spelling for
    // messages.
    folder.path = folder.directory.Path();
    // A directory can be entered and still refuse to be listed, so this is found out here, before
    // a command starts on the letters.
    if (!CanListEntries(folder.directory))
        throw CommandFailure(CannotListDirectory(PathFromBytes(folder.path)));
    return folder;
}

MessageRows ListLetters(CommandContext& context, const MailFolder& folder) {
    const NumberOrder order;
    ScannedRows scanned = ReadMessageRows(folder.directory, order, 0, OnUnreadableEntry::ReadOn);
    for (const UnreadableEntry& entry : scanned.unreadable)
        context.FailLetter(
            entry.name,
            WhyUnreadable(folder, entry.name, QString::fromStdString(IoErrorText(entry.code))));
    // A member of a local is not moved on return by itself; without std::move the rows would be
    // copied.
    return std::move(scanned.rows);
}

QString WhyUnreadable(const MailFolder& folder, const std::string& name, const QString& reason) {
    switch (KindOfEntry(folder.directory, name)) {
        case EntryKind::Directory:
            return IsADirectory();
        case EntryKind::Other:
            return NotARegularFile();
        default:
            return reason;
    }
}

QString WhyNotDeleted(const MailFolder& folder, const std::string& name, int code,
                      const QString& reason) {
    // Only a denied access has several possible causes to tell apart; any other code keeps the
    // reason given.
    if (code != io_code::AccessDenied) return reason;
    switch (KindOfEntry(folder.directory, name)) {
        case EntryKind::Directory:
            return IsADirectory();
        case EntryKind::ReadOnlyFile:
            return ReadOnlyLetter();
        default:
            return FolderUnwritable(QString::fromLocal8Bit(WhyFolderUnwritable(folder.directory)));
    }
}

std::vector<std::string> NamedLetters(CommandContext& context, const MailFolder& folder,
                                      const QStringList& arguments) {
    std::vector<std::string> listed;
    ForEachMessageEntry(folder.directory,
                        [&](const std::string& name, bool) { listed.push_back(name); });
    std::vector<std::string> letters;
    // The listing above serves all arguments. A letter named twice is returned twice.
    for (const QString& argument : arguments) {
        const std::string given = ArgumentBytes(argument);
        // An argument that looks like a message file name is taken only as one, never as a number.
        if (MatchesMessagePattern(given)) {
            // A file name: as it is, else in another letter case.
            auto found = Matching(listed, [&](const std::string& name) { return name == given; });
            if (found.empty()) {
                const auto resolved = ResolveEntryName(folder.directory, given);
                if (resolved && MatchesMessagePattern(*resolved)) found.push_back(*resolved);
            }
            if (found.empty()) {
                context.Fail(NoSuchLetter(ShownArgument(argument)));
                continue;
            }
            letters.push_back(found.front());
            continue;
        }
        // Every letter the number could name, by any of the three ways:
        // one is named, several are not guessed between.
        auto found = Matching(listed, [&](const std::string& name) {
            // With 1000.msg and 10000.msg, both listed as 1000, "1000" finds two files and is
            // refused, while "10000" finds the second by its stem. A file that fits in several
            // ways is still found once.
            return NumberOf(name) == given || Stem(name) == given ||
                   (IsDigits(given) && IsDigits(NumberOf(name)) &&
                    Value(NumberOf(name)) == Value(given));
        });
        if (found.empty()) {
            context.Fail(NoLetterNumbered(ShownArgument(argument)));
        } else if (found.size() > 1) {
            // Sorted so that the message does not depend on the directory's order.
            std::sort(found.begin(), found.end());
            QStringList names;
            for (const std::string& name : found) names << PathFromBytes(name);
            context.Fail(SharedNumber(ShownArgument(argument), names.join(QStringLiteral(", "))));
        } else {
            letters.push_back(found.front());
        }
    }
    return letters;
}

std::string ReadLetter(const DirectoryHandle& directory, const std::string& name) {
    WholeFile file;
    try {
        file = ReadWholeFile(directory, name, kMemoCapacityBytes);
    } catch (const IoError& error) {
        throw LetterUnreadable(error.what());
    }
    // Passing the size limit is reported by a flag, not an exception, so it is turned into the
    // same error here.
    if (file.tooLarge) throw LetterUnreadable(LetterTooLarge().toStdString());
    return std::move(file.bytes);
}

LetterReadOptions WholeLetters() {
    LetterReadOptions options;
    options.extent = LetterExtent::Whole;
    options.maxBytes = kMemoCapacityBytes;
    options.onUnreadable = OnUnreadableEntry::ReadOn;
    return options;
}

}  // namespace korvel
