#include "cli/letter_writing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstring>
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
                             const QStringList& arguments, AllLetters all) {
    if (!arguments.isEmpty()) {
        LetterListing listing;
        for (const std::string& name : NamedLetters(context, folder, arguments))
            listing.Add(name, false);
        return listing;
    }
    LetterListing listed = ListMessageEntries(folder.directory);
    return all == AllLetters::AsListed ? listed : InListOrder(listed);
}

LetterListing InListOrder(const LetterListing& listed) {
    // The list's order comes from the names alone: nothing is read for it.
    LetterListing listing;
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
    return {letter.name, letter.bytes, [&letter] { return letter.Modified(); }};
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

namespace {

constexpr std::string_view kOwnSuffix = ".korvel";

// The unique part of a Maildir file name.
std::string_view UniquePart(std::string_view fileName) {
    return fileName.substr(0, fileName.find_first_of(":;"));
}

}  // namespace

std::size_t Maildir::DigitsHash::operator()(const Digits& digits) const noexcept {
    // The digits of a SHA-256: any eight of them are spread evenly.
    std::size_t hash = 0;
    std::memcpy(&hash, digits.data(), sizeof hash);
    return hash;
}

std::optional<Maildir::Digits> Maildir::DigitsOf(std::string_view unique) {
    if (unique.size() != 2 * Digits().size() + kOwnSuffix.size() || !unique.ends_with(kOwnSuffix))
        return std::nullopt;
    Digits digits{};
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int high = MessageIdDigitValue(unique[2 * i]);
        const int low = MessageIdDigitValue(unique[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digits[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digits;
}

Maildir::Maildir(const std::string& path)
    : processId_(static_cast<std::uint64_t>(QCoreApplication::applicationPid())) {
    MakeFolder(path);
    cur_ = MakeFolder(JoinPath(path, "cur"));
    new_ = MakeFolder(JoinPath(path, "new"));
    tmp_ = MakeFolder(JoinPath(path, "tmp"));
    std::unordered_map<std::string, std::uint32_t> infoIndex;
    for (const bool inNew : {false, true}) {
        try {
            ForEachEntryName(inNew ? new_ : cur_, [&](const std::string& name) {
                if (name.starts_with('.')) return;  // no message: a file being written
                const std::string_view unique = UniquePart(name);
                if (const std::optional<Digits> digits = DigitsOf(unique)) {
                    const auto [info, added] = infoIndex.try_emplace(
                        name.substr(unique.size()), static_cast<std::uint32_t>(infos_.size()));
                    if (added) infos_.push_back(info->first);
                    own_.push_back({*digits, info->second, inNew, false});
                } else {
                    others_.try_emplace(std::string(unique), OtherMessage{name, inNew, false});
                }
            });
        } catch (const IoError& error) {
            throw CommandFailure(CannotWrite(PathFromBytes(JoinPath(path, inNew ? "new" : "cur")),
                                             QString::fromStdString(error.what())));
        }
    }
    // A unique name listed twice is known by the first listed, as others are.
    std::stable_sort(own_.begin(), own_.end(),
                     [](const OwnMessage& a, const OwnMessage& b) { return a.digits < b.digits; });
    own_.erase(
        std::unique(own_.begin(), own_.end(),
                    [](const OwnMessage& a, const OwnMessage& b) { return a.digits == b.digits; }),
        own_.end());
    own_.shrink_to_fit();
}

Maildir::OwnMessage* Maildir::FindOwn(const Digits& digits) {
    const auto there = std::lower_bound(
        own_.begin(), own_.end(), digits,
        [](const OwnMessage& message, const Digits& d) { return message.digits < d; });
    return there != own_.end() && there->digits == digits ? &*there : nullptr;
}

bool Maildir::Holds(const std::string& fileName) {
    const std::string_view unique = UniquePart(fileName);
    const std::lock_guard lock(mutex_);
    if (const std::optional<Digits> digits = DigitsOf(unique))
        return FindOwn(*digits) != nullptr || ownAdded_.contains(*digits);
    const std::string key(unique);
    return others_.contains(key) || othersAdded_.contains(key);
}

bool Maildir::Put(const std::string& fileName, const QByteArray& content, Existing existing) {
    const std::string_view unique = UniquePart(fileName);
    const std::optional<Digits> digits = DigitsOf(unique);
    // The message there at the start that this replaces: where, and its name.
    bool replaced = false;
    bool inNew = false;
    std::string replacedName;
    {
        const std::lock_guard lock(mutex_);
        bool* put = nullptr;  // whether the message there was replaced by this run
        if (digits) {
            if (OwnMessage* there = FindOwn(*digits)) {
                put = &there->put;
                inNew = there->inNew;
                if (!*put && existing == Existing::Replace)
                    replacedName = std::string(unique) + infos_[there->info];
            }
        } else if (const auto there = others_.find(std::string(unique)); there != others_.end()) {
            put = &there->second.put;
            inNew = there->second.inNew;
            if (!*put && existing == Existing::Replace) replacedName = there->second.name;
        }
        if (put == nullptr) {
            const bool added = digits ? ownAdded_.insert(*digits).second
                                      : othersAdded_.insert(std::string(unique)).second;
            // Put before in this run: the same letter, written already.
            if (!added) return existing == Existing::Replace;
        } else {
            if (*put || existing == Existing::Keep) return *put && existing == Existing::Replace;
            *put = true;
            replaced = true;
        }
    }
    FileReplacement::Options options;
    options.staging = &tmp_;
    options.flush = false;
    options.throughLinks = false;
    // A name not there at the start is not looked up: the rename into place
    // refuses one that came meanwhile.
    options.existing = replaced ? ExistingFile::Replace : ExistingFile::RefuseAtCommit;
    options.processId = processId_;
    const DirectoryHandle& folder = replaced && inNew ? new_ : cur_;
    FileReplacement file(folder, replaced ? replacedName : fileName, options);
    file.Append(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    file.Commit();
    return true;
}

}  // namespace korvel
