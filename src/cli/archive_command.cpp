#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/command.h"
#include "cli/letter_writing.h"
#include "cli/mail_format.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/mailbox_file.h"
#include "mailstore/texts.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

// An archive: letters it does not hold yet are added, nothing it holds is
// removed or changed.
class Archive {
public:
    virtual ~Archive() = default;
    // The letter made into what the archive takes; `name` is what it is
    // known by there.
    virtual MadeLetter Make(const LetterFile& letter) const = 0;
    // Adds the letter unless the archive holds it; returns whether it did.
    // Throws IoError.
    virtual bool Add(const MadeLetter& letter) = 0;
    // Makes what was added stay. Throws IoError.
    virtual void Commit() = 0;
};

// An mbox added to at its end under the mail programs' locks; letters
// known by their Message-ID.
class MboxArchive final : public Archive {
public:
    MboxArchive(const DirectoryHandle& folder, const std::string& name) : file_(folder, name) {
        file_.ForEachMessageId([&](std::string_view id) { ids_.emplace(id); });
    }
    MadeLetter Make(const LetterFile& letter) const override {
        const MailMessage message = FormatMessage(letter);
        return {letter.name,
                MessageIdOf(std::string_view(message.text.constData(),
                                             static_cast<std::size_t>(message.text.size()))),
                MboxEntry(message), std::nullopt};
    }
    bool Add(const MadeLetter& letter) override {
        if (!ids_.insert(letter.name).second) return false;
        file_.Append(std::string_view(letter.content.constData(),
                                      static_cast<std::size_t>(letter.content.size())));
        return true;
    }
    void Commit() override { file_.Commit(); }

private:
    MailboxAppend file_;
    std::unordered_set<std::string> ids_;
};

// A Maildir: letters known by the unique part of their file name, in cur/
// or new/, whatever flags a mail program gave them.
class MaildirArchive final : public Archive {
public:
    MaildirArchive(const std::string& path, char separator)
        : maildir_(path), separator_(separator) {}
    MadeLetter Make(const LetterFile& letter) const override {
        const MailMessage message = FormatMessage(letter);
        return {letter.name, MaildirFileName(message, separator_), message.text, std::nullopt};
    }
    bool Add(const MadeLetter& letter) override {
        return maildir_.Put(letter.name, letter.content, Maildir::Existing::Keep);
    }
    void Commit() override {}

private:
    Maildir maildir_;
    char separator_;
};

class ArchiveCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("archive"); }
    QString Synopsis() const override {
        return QStringLiteral("(--mbox FILE | --maildir DIR) [NUMBER|FILE ...]");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Adds every letter, or those named, that the archive does not hold yet; removes "
            "nothing from it.");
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

        std::optional<MailFolder> found;
        try {
            found = context.OpenMailDirectory();
        } catch (const CommandFailure& error) {
            throw CommandFailure(ArchiveUnchanged(QString::fromStdString(error.what())));
        }
        const MailFolder& folder = *found;
        const std::vector<std::string> names =
            LettersToWrite(context, folder, parser.positionalArguments());
        if (names.empty()) throw CommandFailure(NothingToArchive(PathFromBytes(folder.path)));

        const std::string path = context.UserPath(value);
        const QString where = PathFromBytes(path);
        std::unique_ptr<Archive> archive;
        qsizetype added = 0;
        qsizetype there = 0;
        try {
            if (!mbox.isEmpty()) {
                const PathParts parts = SplitPath(path);
                const DirectoryHandle place = DirectoryHandle::Open(parts.folder);
                if (!place.IsOpen()) throw IoError(io_code::FileNotFound);
                archive = std::make_unique<MboxArchive>(place, parts.name);
            } else {
                archive =
                    std::make_unique<MaildirArchive>(path, context.SetUp().maildirInfoSeparator);
            }
            MakeAndTake(
                context, folder, names,
                [&](const LetterFile& letter) { return archive->Make(letter); },
                [&](MadeLetter& letter) { ++(archive->Add(letter) ? added : there); });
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
        archive.reset();
        context.Out().Write(ArchiveDone(added, there, where));
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeArchiveCommand() { return std::make_unique<ArchiveCommand>(); }

}  // namespace korvel
