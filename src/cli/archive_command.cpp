#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "cli/command.h"
#include "cli/letter_writing.h"
#include "cli/letters.h"
#include "cli/mail_format.h"
#include "cli/system.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/letter_reader.h"
#include "mailstore/mailbox_file.h"
#include "mailstore/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_text.h"

namespace korvel {

namespace {

// The Message-IDs an archive holds, kept small: an ID of the form "<", 32
// hexadecimal digits in lower case and a rest that many IDs share (as this
// program's all do) is kept as the digits' 16 bytes and the rest's number,
// any other ID whole. Exact either way: two IDs are alike only when they are
// the same text.
class MessageIds {
public:
    // An ID the archive held when it was opened; Seal once they all are.
    void AddHeld(std::string_view id) {
        if (const std::optional<Key> key = Compact(id)) {
            held_.push_back(*key);
        } else {
            others_.emplace(id);
        }
    }
    void Seal() {
        std::sort(held_.begin(), held_.end());
        held_.erase(std::unique(held_.begin(), held_.end()), held_.end());
        held_.shrink_to_fit();
    }
    bool Empty() const { return held_.empty() && added_.empty() && others_.empty(); }
    // Whether `id` is there; safe to ask from several threads at once while
    // nothing is added (Insert may add a rest kept).
    bool Contains(std::string_view id) const {
        if (const std::optional<Key> key = Find(id))
            return std::binary_search(held_.begin(), held_.end(), *key) || added_.contains(*key);
        return others_.contains(std::string(id));
    }
    // Asks whether IDs of the form "<", 32 hexadecimal digits and one rest
    // they share are there, the digits alone given: the rest is looked up
    // once. Made once the IDs are sealed; safe to use from several threads
    // at once while nothing is added.
    class SharedRest {
    public:
        SharedRest(const MessageIds& ids, std::string_view rest) : ids_(ids), rest_(rest) {
            const auto found = std::find(ids.rests_.begin(), ids.rests_.end(), rest);
            if (found != ids.rests_.end())
                index_ = static_cast<std::uint32_t>(found - ids.rests_.begin());
        }
        bool Contains(std::string_view digits) const {
            if (index_) {
                if (std::optional<Key> key = KeyOfDigits(digits)) {
                    key->rest = *index_;
                    return std::binary_search(ids_.held_.begin(), ids_.held_.end(), *key) ||
                           ids_.added_.contains(*key);
                }
            }
            // No ID kept compact has the rest: only one kept whole can match.
            std::string id;
            id.reserve(1 + digits.size() + rest_.size());
            id += '<';
            id.append(digits);
            id.append(rest_);
            return ids_.Contains(id);
        }

    private:
        const MessageIds& ids_;
        std::string rest_;
        std::optional<std::uint32_t> index_;
    };

    // Adds `id` unless it is there; returns whether it was not.
    bool Insert(std::string_view id) {
        if (const std::optional<Key> key = Compact(id)) {
            if (std::binary_search(held_.begin(), held_.end(), *key)) return false;
            return added_.insert(*key).second;
        }
        return others_.emplace(id).second;
    }

private:
    // The digits as two numbers, so that keys compare as integers do.
    struct Key {
        std::uint64_t high = 0;  // the first 16 digits
        std::uint64_t low = 0;   // the last 16
        std::uint32_t rest = 0;
        // clang-tidy 14 takes the defaulted comparison for a literal 0.
        auto operator<=>(const Key&) const = default;  // NOLINT(modernize-use-nullptr)
    };
    static constexpr std::size_t kDigits = 32;
    // The digits' bytes of an ID of the compact form, its rest not looked at.
    static std::optional<Key> Digits(std::string_view id) {
        if (id.size() <= kDigits + 1 || id.front() != '<') return std::nullopt;
        return KeyOfDigits(id.substr(1, kDigits));
    }
    // The key of 32 digits in lower case, its rest not set.
    static std::optional<Key> KeyOfDigits(std::string_view digits) {
        if (digits.size() != kDigits) return std::nullopt;
        Key key;
        for (std::size_t i = 0; i < kDigits; ++i) {
            const int value = MessageIdDigitValue(digits[i]);
            if (value < 0) return std::nullopt;
            std::uint64_t& half = i < kDigits / 2 ? key.high : key.low;
            half = (half << 4) | static_cast<std::uint64_t>(value);
        }
        return key;
    }
    // The key of `id` when it has the compact form and a rest already kept.
    std::optional<Key> Find(std::string_view id) const {
        std::optional<Key> key = Digits(id);
        if (!key) return std::nullopt;
        const auto found = std::find(rests_.begin(), rests_.end(), id.substr(1 + kDigits));
        if (found == rests_.end()) return std::nullopt;
        key->rest = static_cast<std::uint32_t>(found - rests_.begin());
        return key;
    }
    // The same, a new rest kept where there is room: few are, IDs of other
    // forms stay whole.
    std::optional<Key> Compact(std::string_view id) {
        if (std::optional<Key> key = Find(id)) return key;
        std::optional<Key> key = Digits(id);
        if (!key || rests_.size() >= 16) return std::nullopt;
        key->rest = static_cast<std::uint32_t>(rests_.size());
        rests_.emplace_back(id.substr(1 + kDigits));
        return key;
    }
    std::vector<std::string> rests_;
    std::vector<Key> held_;  // sorted once sealed
    std::set<Key> added_;
    std::unordered_set<std::string> others_;
};

// An archive: letters it does not hold yet are added, nothing it holds is
// removed or changed.
class Archive {
public:
    virtual ~Archive() = default;
    // Reads the letters of `listing` and adds those the archive does not
    // hold. Throws IoError.
    virtual void Add(CommandContext& context, const MailFolder& folder,
                     const LetterListing& listing) = 0;
    // Makes what was added stay. Throws IoError.
    virtual void Commit() = 0;
    qsizetype Added() const { return added_; }
    qsizetype There() const { return there_; }

protected:
    std::atomic<qsizetype> added_{0};
    std::atomic<qsizetype> there_{0};
};

// An mbox added to at its end under the mail programs' locks; letters
// known by their Message-ID.
class MboxArchive final : public Archive {
public:
    // `ordering`: the letters come as the directory lists them, and those
    // added are put in list order first.
    MboxArchive(const DirectoryHandle& folder, const std::string& name, bool ordering)
        : file_(folder, name), ordering_(ordering) {}
    // First the letters the archive holds are found: the readers find each
    // letter's Message-ID alone while a thread of its own reads those the
    // archive holds (a run with nothing to add costs about a read of the
    // letters). Then the readers make the mbox entries of the others,
    // appended in order; each is looked up again as it is added, so that a
    // letter changed meanwhile, or named twice, is added once. An archive
    // that holds no IDs skips the first step.
    void Add(CommandContext& context, const MailFolder& folder,
             const LetterListing& listing) override {
        LetterListing missing = NotHeld(folder, listing);
        there_ += static_cast<qsizetype>(listing.Size() - missing.Size());
        if (missing.Size() == 0) return;
        if (ordering_) missing = InListOrder(missing);
        MakeAndTake(
            context, folder, missing,
            [&](const LetterRead& letter) {
                const MailMessage message = FormatMessage(FileOf(letter));
                return MadeLetter{
                    {},
                    MessageIdField(std::string_view(message.id.constData(),
                                                    static_cast<std::size_t>(message.id.size()))),
                    MboxEntry(message)};
            },
            [&](MadeLetter& letter) {
                // Only this thread touches the IDs while entries are made.
                const bool added = ids_.Insert(letter.name);
                if (!added) {
                    ++there_;
                    return;
                }
                file_.Append(std::string_view(letter.content.constData(),
                                              static_cast<std::size_t>(letter.content.size())));
                ++added_;
            });
    }
    void Commit() override { file_.Commit(); }

private:
    // The letters of `listing` whose Message-IDs the archive does not hold
    // (unreadable ones among them, told when read again), with the IDs it
    // holds read meanwhile. Throws IoError.
    LetterListing NotHeld(const MailFolder& folder, const LetterListing& listing) {
        using Digits = std::array<char, 32>;
        std::vector<Digits> digits(listing.Size());
        // What is known of each letter, a byte a letter, each written by the
        // reader of its letter alone (then by this thread, once they end).
        enum Known : char { kNotRead, kRead, kHeld, kNotHeld };
        std::vector<char> known(listing.Size(), kNotRead);
        // This program's own IDs, which nearly every letter has, share the
        // rest after the digits.
        const std::string ownRest = MessageIdField(std::string(32, '0')).substr(33);
        std::optional<MessageIds::SharedRest> own;
        std::atomic<bool> scanned{false};
        std::exception_ptr scanFailure;
        struct NothingHeld {};
        std::jthread scan([&] {
            try {
                file_.ForEachMessageId([&](std::string_view id) { ids_.AddHeld(id); });
                ids_.Seal();
                own.emplace(ids_, ownRest);
            } catch (...) {
                scanFailure = std::current_exception();
            }
            scanned.store(true, std::memory_order_release);
        });
        bool nothingHeld = false;
        try {
            const LetterReadOptions options = WholeLetters();
            // Once the IDs held are known, each letter is looked up by the
            // reader that read it; those read before are looked up after.
            ReadLetters(
                folder.directory, listing, options, [&](const LetterRead& letter, unsigned) {
                    const bool ready = scanned.load(std::memory_order_acquire) && !scanFailure;
                    if (ready && ids_.Empty()) throw NothingHeld{};
                    if (!letter.Read() || letter.tooLarge) return;
                    const QByteArray id = MessageIdDigits(letter.name, letter.bytes);
                    if (ready) {
                        known[letter.index] =
                            own->Contains(std::string_view(id.constData(), 32)) ? kHeld : kNotHeld;
                        return;
                    }
                    std::copy(id.begin(), id.end(), digits[letter.index].begin());
                    known[letter.index] = kRead;
                });
        } catch (const NothingHeld&) {
            nothingHeld = true;
        }
        scan.join();
        if (scanFailure) std::rethrow_exception(scanFailure);
        if (nothingHeld || ids_.Empty()) return listing;
        LetterListing missing;
        for (std::size_t i = 0; i < listing.Size(); ++i) {
            const bool held = known[i] == kHeld ||
                              (known[i] == kRead &&
                               own->Contains(std::string_view(digits[i].data(), digits[i].size())));
            if (!held) missing.Add(listing.Name(i), listing.Regular(i));
        }
        return missing;
    }

    MailboxAppend file_;
    const bool ordering_;
    MessageIds ids_;
};

// A Maildir: letters known by the unique part of their file name, in cur/
// or new/, whatever flags a mail program gave them. Each letter is looked
// up by its Message-ID's digits, and made and written only when missing,
// by the reader that read it.
class MaildirArchive final : public Archive {
public:
    MaildirArchive(const std::string& path, char separator)
        : maildir_(path), separator_(separator) {}
    void Add(CommandContext& context, const MailFolder& folder,
             const LetterListing& listing) override {
        WriteInParallel(context, folder, listing, [&](const LetterRead& letter) {
            const std::string unique =
                MessageIdDigits(letter.name, letter.bytes).toStdString() + ".korvel";
            bool added = false;
            if (!maildir_.Holds(unique)) {
                const MailMessage message = FormatMessage(FileOf(letter));
                added = maildir_.Put(MaildirFileName(message, separator_), message.text,
                                     Maildir::Existing::Keep);
            }
            (added ? added_ : there_).fetch_add(1, std::memory_order_relaxed);
        });
    }
    void Commit() override {}

private:
    Maildir maildir_;
    char separator_;
};

// Why the mail directory, resolved to `target`, cannot be entered: what
// stands at its path, as far as its folder tells.
QString WhyNotEntered(const CommandContext& context, std::string target) {
    PathParts parts = SplitPath(context.UserPath(PathFromBytes(target)));
    while (parts.name.empty() && !parts.folder.empty() && parts.folder != target) {
        target = parts.folder;  // "MAIL\" is "MAIL"
        parts = SplitPath(target);
    }
    const DirectoryHandle folder = DirectoryHandle::Open(parts.folder);
    if (!folder.IsOpen()) return MailDirectoryNotReached();
    switch (KindOfEntry(folder, parts.name)) {
        case EntryKind::Missing:
            return NoSuchMailDirectory();
        case EntryKind::Directory:
            return MailDirectoryClosed();
        default:
            return MailDirectoryNotADirectory();
    }
}

// The mail directory, entered and listable. Throws CommandFailure, saying
// that no letters were found in it as it was typed or saved, and why.
MailFolder OpenMailDirectory(const CommandContext& context) {
    ChosenMailDirectory chosen;
    try {
        chosen = context.ChooseMailDirectory();
    } catch (const CommandFailure& error) {
        throw CommandFailure(ArchiveUnchanged(QString::fromStdString(error.what())));
    }
    const QString typed = PathFromBytes(chosen.typed);
    if (!chosen.target)
        throw CommandFailure(
            NoLettersReached(typed, MailDirectoryNotInPrefix(PathFromBytes(chosen.winePrefix))));
    try {
        return context.OpenMailDirectory(chosen);
    } catch (const CommandFailure&) {
        throw CommandFailure(NoLettersReached(typed, WhyNotEntered(context, *chosen.target)));
    }
}

class ArchiveCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("archive"); }
    QString Synopsis() const override {
        return QStringLiteral("(--mbox FILE | --maildir DIR) [NUMBER|FILE ...]");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Adds the letters an mbox or a Maildir does not hold yet; removes nothing.");
    }
    void Define(QCommandLineParser& parser) const override {
        parser.addOption({QStringLiteral("mbox"),
                          QStringLiteral("An mbox file (mboxrd), made when missing, added to "
                                         "under the locks mail programs take."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("maildir"),
                          QStringLiteral("A Maildir, made when missing."), QStringLiteral("DIR")});
        parser.addPositionalArgument(
            QStringLiteral("letters"),
            QStringLiteral("Letters, by number or file name; all if none."),
            QStringLiteral("[NUMBER|FILE ...]"));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const QStringList mbox = parser.values(QStringLiteral("mbox"));
        const QStringList maildir = parser.values(QStringLiteral("maildir"));
        if (mbox.size() + maildir.size() != 1) throw UsageError(ArchiveTargets());
        const QString value = mbox.isEmpty() ? maildir.first() : mbox.first();
        if (value.isEmpty()) throw UsageError(ArchiveTargets());

        const MailFolder folder = OpenMailDirectory(context);
        // Every letter, into an mbox: read in the directory's order, and only
        // those added put in list order (sorting a hundred thousand names
        // would cost a run with nothing to add more than its look-ups).
        const QStringList named = parser.positionalArguments();
        const bool ordering = named.isEmpty() && !mbox.isEmpty();
        const LetterListing listing = LettersToWrite(
            context, folder, named, ordering ? AllLetters::AsListed : AllLetters::InListOrder);
        if (listing.Size() == 0)
            throw CommandFailure(NothingToArchive(PathFromBytes(folder.typed)));

        const std::string path = context.UserPath(value);
        const QString where = PathFromBytes(path);
        std::unique_ptr<Archive> archive;
        try {
            if (!mbox.isEmpty()) {
                const PathParts parts = SplitPath(path);
                const DirectoryHandle place = DirectoryHandle::Open(parts.folder);
                if (!place.IsOpen()) throw IoError(io_code::FileNotFound);
                archive = std::make_unique<MboxArchive>(place, parts.name, ordering);
            } else {
                archive =
                    std::make_unique<MaildirArchive>(path, context.SetUp().maildirInfoSeparator);
            }
            archive->Add(context, folder, listing);
            archive->Commit();
        } catch (const MailboxLocked&) {
            throw CommandFailure(ArchiveLocked(where));
        } catch (const MailboxTornByOthers&) {
            throw CommandFailure(ArchiveTornByOthers(where));
        } catch (const IoError& error) {
            // An mbox is cut back to what it held; a Maildir keeps the
            // messages written whole.
            const QString reason = CannotWrite(where, QString::fromStdString(error.what()));
            throw CommandFailure(mbox.isEmpty() ? reason : ArchiveUnchanged(reason));
        }
        const qsizetype added = archive->Added();
        const qsizetype there = archive->There();
        archive.reset();
        context.Out().Write(ArchiveDone(added, there, where));
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeArchiveCommand() { return std::make_unique<ArchiveCommand>(); }

}  // namespace korvel
