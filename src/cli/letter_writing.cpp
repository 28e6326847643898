#include "cli/letter_writing.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <exception>

#include "cli/letters.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/list_order.h"
#include "mailstore/mailbox_file.h"
#include "mailstore/message_summary.h"
#include "mailstore/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

// Letters made ahead of the one writer at most: enough to keep every reader
// busy, few enough that their text is small beside the program.
constexpr std::size_t kMadeAhead = 64;

LetterReadOptions WholeLetters() {
    LetterReadOptions options;
    options.extent = LetterExtent::Whole;
    options.maxBytes = kMemoCapacityBytes;
    options.onUnreadable = OnUnreadableEntry::ReadOn;
    return options;
}

// Readers that write into one folder: every file made and renamed there
// takes that folder's lock in the kernel, and past 2 writers they mostly
// wait for it (a Maildir export of 100,000 letters on 15 cores took 3.5 s
// on 2, 3.7 s on 4 and 4.3 s on 8, with three times the processor time).
constexpr unsigned kFolderWriters = 2;

LetterReadOptions WritersOptions(std::size_t letters) {
    LetterReadOptions options = WholeLetters();
    options.threads = std::min(kFolderWriters, MostReaderThreads(letters, options));
    return options;
}

// Why the letter could not be read, or nothing when it was.
std::optional<std::string> WhyNotRead(const LetterRead& letter) {
    if (letter.tooLarge) return LetterTooLarge().toStdString();
    if (!letter.Read()) return IoErrorText(letter.errorCode);
    return std::nullopt;
}

void TellUnreadable(CommandContext& context, const MailFolder& folder, const std::string& name,
                    const std::string& reason) {
    context.FailLetter(name, WhyUnreadable(folder, name, QString::fromStdString(reason)));
}

}  // namespace

LetterListing LettersToWrite(CommandContext& context, const MailFolder& folder,
                             const QStringList& arguments) {
    LetterListing listing;
    if (!arguments.isEmpty()) {
        for (const std::string& name : NamedLetters(context, folder, arguments))
            listing.Add(name, false);
        return listing;
    }
    // The list's order comes from the names alone: nothing is read for it.
    LetterListing listed = ListMessageEntries(folder.directory);
    const NumberOrder order;
    RowCollector keys(order, listed.Size(), 1);
    for (std::size_t i = 0; i < listed.Size(); ++i) {
        const std::string_view name = listed.Name(i);
        keys.Add(0, i, name.substr(0, MessageNumberLength(name)));
    }
    for (const std::uint32_t i : keys.TakeOrder(listed.Size()))
        listing.Add(listed.Name(i), listed.Regular(i));
    return listing;
}

LetterFile FileOf(const LetterRead& letter) {
    return {std::string(letter.name), std::string(letter.bytes), letter.Modified()};
}

void MakeAndTake(CommandContext& context, const MailFolder& folder, const LetterListing& listing,
                 const std::function<MadeLetter(const LetterRead&)>& make,
                 const std::function<void(MadeLetter&)>& take) {
    struct Made {
        MadeLetter letter;
        std::optional<std::string> unreadable;
    };
    ReadLettersInOrder<Made>(
        folder.directory, listing, WholeLetters(), kMadeAhead,
        [&](const LetterRead& letter, unsigned) {
            if (std::optional<std::string> why = WhyNotRead(letter))
                return Made{{std::string(letter.name), {}, {}}, std::move(why)};
            return Made{make(letter), std::nullopt};
        },
        [&](std::size_t, Made&& made) {
            if (made.unreadable) {
                TellUnreadable(context, folder, made.letter.source, *made.unreadable);
            } else {
                take(made.letter);
            }
        });
}

void WriteInParallel(CommandContext& context, const MailFolder& folder,
                     const LetterListing& listing,
                     const std::function<void(const LetterRead&)>& write) {
    struct Unreadable {
        std::size_t index;
        std::string name;
        std::string reason;
    };
    std::mutex mutex;  // over unreadable
    std::vector<Unreadable> unreadable;
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    try {
        ReadLetters(
            folder.directory, listing, WritersOptions(listing.Size()),
            [&](const LetterRead& letter, unsigned) {
                if (failed.load(std::memory_order_relaxed)) return;
                if (std::optional<std::string> why = WhyNotRead(letter)) {
                    const std::lock_guard lock(mutex);
                    unreadable.push_back({letter.index, std::string(letter.name), std::move(*why)});
                    return;
                }
                try {
                    write(letter);
                } catch (...) {
                    // The first failure alone ends the run; those that others
                    // meet meanwhile are its echoes.
                    if (!failed.exchange(true)) throw;
                }
            });
    } catch (...) {
        failure = std::current_exception();
    }
    std::sort(unreadable.begin(), unreadable.end(),
              [](const Unreadable& a, const Unreadable& b) { return a.index < b.index; });
    for (const Unreadable& letter : unreadable)
        TellUnreadable(context, folder, letter.name, letter.reason);
    if (failure) std::rethrow_exception(failure);
}

DirectoryHandle MakeFolder(const std::string& path) {
    const QString text = PathFromBytes(path);
    DirectoryHandle folder = DirectoryHandle::Open(path);
    if (!folder.IsOpen()) {
        QDir().mkdir(text, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder = DirectoryHandle::Open(path);
    }
    if (!folder.IsOpen()) throw CommandFailure(CannotMakeFolder(text));
    return folder;
}

// --- Maildir -----------------------------------------------------------------

Maildir::Maildir(const std::string& path) {
    MakeFolder(path);
    cur_ = MakeFolder(JoinPath(path, "cur"));
    new_ = MakeFolder(JoinPath(path, "new"));
    tmp_ = MakeFolder(JoinPath(path, "tmp"));
    for (const bool inNew : {false, true}) {
        try {
            ForEachEntryName(inNew ? new_ : cur_, [&](const std::string& name) {
                if (name.starts_with('.')) return;  // no message: a file being written
                messages_.try_emplace(UniqueName(name), Place{inNew, false, name});
            });
        } catch (const IoError& error) {
            throw CommandFailure(CannotWrite(PathFromBytes(JoinPath(path, inNew ? "new" : "cur")),
                                             QString::fromStdString(error.what())));
        }
    }
}

std::string Maildir::UniqueName(const std::string& fileName) {
    return fileName.substr(0, fileName.find_first_of(":;"));
}

bool Maildir::Holds(const std::string& fileName) {
    const std::lock_guard lock(mutex_);
    return messages_.contains(UniqueName(fileName));
}

bool Maildir::Put(const std::string& fileName, const QByteArray& content, Existing existing) {
    const std::string unique = UniqueName(fileName);
    std::optional<Place> replaced;
    {
        const std::lock_guard lock(mutex_);
        // A message put in this run needs no name kept: it is never replaced.
        const auto [there, added] = messages_.try_emplace(unique, Place{false, true, {}});
        if (!added) {
            // Put before in this run: the same letter, written already.
            if (there->second.put || existing == Existing::Keep)
                return there->second.put && existing == Existing::Replace;
            there->second.put = true;
            replaced = there->second;
        }
    }
    FileReplacement::Options options;
    options.staging = &tmp_;
    options.flush = false;
    options.throughLinks = false;
    options.existing = replaced ? ExistingFile::Replace : ExistingFile::Refuse;
    const DirectoryHandle& folder = replaced && replaced->inNew ? new_ : cur_;
    FileReplacement file(folder, replaced ? replaced->name : fileName, options);
    file.Append(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    file.Commit();
    return true;
}

}  // namespace korvel
