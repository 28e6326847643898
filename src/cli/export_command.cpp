#include <QSet>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "cli/letter_writing.h"
#include "cli/letters.h"
#include "cli/mail_format.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_loader.h"

namespace korvel {

namespace {

// Where the letters go.
class Target {
public:
    virtual ~Target() = default;
    // Reads and writes the letters of `listing`. Throws CommandFailure when
    // nothing can be written any more: the first failure to write ends the
    // export.
    virtual void Write(CommandContext& context, const MailFolder& folder,
                       const LetterListing& listing) = 0;
    // Puts what was written in place; `whole` says whether every letter
    // named was found and written. Throws CommandFailure.
    virtual void Finish(bool whole) = 0;
    virtual QString Where() const = 0;
    // How many letters are in place.
    virtual qsizetype Exported() const = 0;
};

// Tells a write failure of `path`: the export ends.
[[noreturn]] void WriteFailed(const std::string& path, const IoError& error) {
    if (error.Code() == io_code::FileExists)
        throw CommandFailure(ExportTargetExists(PathFromBytes(path)));
    throw CommandFailure(CannotWrite(PathFromBytes(path), QString::fromStdString(error.what())));
}

// One mbox file, written through the safe save: complete or not at all, and
// with --force put over the old one only when every letter named was written.
class MboxTarget final : public Target {
public:
    MboxTarget(const std::string& path, bool force) : path_(path), force_(force) {
        const PathParts parts = SplitPath(path);
        folder_ = DirectoryHandle::Open(parts.folder);
        if (!folder_.IsOpen())
            throw CommandFailure(
                CannotWrite(PathFromBytes(parts.folder),
                            QString::fromStdString(IoErrorText(io_code::FileNotFound))));
        FileReplacement::Options options;
        options.existing = force ? ExistingFile::Replace : ExistingFile::Refuse;
        try {
            file_ = std::make_unique<FileReplacement>(folder_, parts.name, options);
        } catch (const IoError& error) {
            WriteFailed(path, error);
        }
    }
    // The entries are made on the reader threads and appended in order.
    void Write(CommandContext& context, const MailFolder& folder,
               const LetterListing& listing) override {
        MakeAndTake(
            context, folder, listing,
            [](const LetterRead& letter) {
                return MadeLetter{{}, {}, MboxEntry(FormatMessage(FileOf(letter)))};
            },
            [&](MadeLetter& letter) {
                Guard([&] {
                    file_->Append(
                        std::string_view(letter.content.constData(),
                                         static_cast<std::size_t>(letter.content.size())));
                });
                ++appended_;
            });
    }
    void Finish(bool whole) override {
        if (appended_ == 0 || (force_ && !whole)) {
            file_.reset();  // the old file, if any, stays as it was
            throw CommandFailure(appended_ == 0 ? ExportNothingWritten(Where())
                                                : ForceKeptOld(Where()));
        }
        Guard([&] { file_->Commit(); });
    }
    QString Where() const override { return PathFromBytes(path_); }
    qsizetype Exported() const override { return appended_; }

private:
    template <typename Step>
    void Guard(Step&& step) {
        try {
            step();
        } catch (const IoError& error) {
            file_.reset();  // nothing of the mbox stays
            WriteFailed(path_, error);
        }
    }
    std::string path_;
    bool force_;
    DirectoryHandle folder_;
    std::unique_ptr<FileReplacement> file_;
    qsizetype appended_ = 0;
};

// A target of a file per letter, each written by the reader that read its
// letter and in place once written: nothing is left to do at the end.
class FilePerLetterTarget : public Target {
public:
    explicit FilePerLetterTarget(std::string path) : path_(std::move(path)) {}
    void Finish(bool) override {}
    QString Where() const override { return PathFromBytes(path_); }
    qsizetype Exported() const override { return written_; }

protected:
    std::string path_;
    std::atomic<qsizetype> written_{0};
};

// A Maildir: each message written in tmp/ and renamed into place once
// complete. A message exported before, found by its unique name in cur/ or
// new/ whatever flags it has, is replaced in place under its own name. The
// files are not flushed to disk: waiting for the disk, per letter or for the
// whole folder at the end, would make an export of many letters take several
// times as long as writing them, and the system writes them out as it writes
// any file copied.
class MaildirTarget final : public FilePerLetterTarget {
public:
    MaildirTarget(const std::string& path, char separator)
        : FilePerLetterTarget(path), maildir_(path), separator_(separator) {}
    // Each message is made and written by the reader that read its letter.
    void Write(CommandContext& context, const MailFolder& folder,
               const LetterListing& listing) override {
        WriteInParallel(context, folder, listing, [&](const LetterRead& letter) {
            const MailMessage message = FormatMessage(FileOf(letter));
            try {
                maildir_.Put(MaildirFileName(message, separator_), message.text,
                             Maildir::Existing::Replace);
            } catch (const IoError& error) {
                WriteFailed(path_, error);
            }
            written_.fetch_add(1, std::memory_order_relaxed);
        });
    }

private:
    Maildir maildir_;
    char separator_;
};

// A text file per letter in a folder, each made exclusively (never through
// a link put there) and renamed into place once complete; a file there is
// replaced only with --force. Letters whose names differ in letter case
// alone get files of their own.
class TextTarget final : public FilePerLetterTarget {
public:
    TextTarget(const std::string& path, bool force)
        : FilePerLetterTarget(path), folder_(MakeFolder(path)), force_(force) {}
    // The files' names are chosen first, in listing order; then each file
    // is made and written by the reader that read its letter.
    void Write(CommandContext& context, const MailFolder& folder,
               const LetterListing& listing) override {
        std::vector<std::string> names;
        names.reserve(listing.Size());
        for (std::size_t i = 0; i < listing.Size(); ++i)
            names.push_back(FreeName(std::string(listing.Name(i))));
        taken_.clear();
        WriteInParallel(context, folder, listing, [&](const LetterRead& letter) {
            const std::string& name = names[letter.index];
            QByteArray text = MessagePaneText(std::string(letter.bytes)).toUtf8();
            if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
            FileReplacement::Options options;
            options.flush = false;
            options.throughLinks = false;
            options.existing = force_ ? ExistingFile::Replace : ExistingFile::Refuse;
            try {
                FileReplacement file(folder_, name, options);
                file.Append(
                    std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
                file.Commit();
            } catch (const IoError& error) {
                WriteFailed(JoinPath(path_, name), error);
            }
            written_.fetch_add(1, std::memory_order_relaxed);
        });
    }

private:
    // The text file of the letter `source`: "0010.msg" becomes "0010.txt";
    // where a letter before took that name (in any letter case, as some
    // file systems tell none), the letter's whole name: "0010.MSG.txt".
    std::string FreeName(const std::string& source) {
        std::string name = source.substr(0, source.size() - 4) + ".txt";
        for (int n = 2; taken_.contains(PathFromBytes(name).toCaseFolded()); ++n)
            name = n == 2 ? source + ".txt" : source + "-" + std::to_string(n) + ".txt";
        taken_.insert(PathFromBytes(name).toCaseFolded());
        return name;
    }
    DirectoryHandle folder_;
    bool force_;
    QSet<QString> taken_;
};

// The kinds of target export writes to: the option that names one, what
// that option says, and how its target is made.
struct TargetKind {
    const char* option;
    const char* value;  // what the option's value names
    const char* description;
    // Text files are replaced one by one as their letters are read.
    bool filesReplacedOneByOne;
    std::unique_ptr<Target> (*make)(const std::string& path, bool force, const CliSetUp& setUp);
};

constexpr TargetKind kTargetKinds[] = {
    {"mbox", "FILE", "One mbox file (mboxrd), written whole or not at all.", false,
     [](const std::string& path, bool force, const CliSetUp&) -> std::unique_ptr<Target> {
         return std::make_unique<MboxTarget>(path, force);
     }},
    {"maildir", "DIR",
     "A Maildir, made when missing; letters exported again replace their messages, keeping "
     "their flags.",
     false,
     [](const std::string& path, bool, const CliSetUp& setUp) -> std::unique_ptr<Target> {
         return std::make_unique<MaildirTarget>(path, setUp.maildirInfoSeparator);
     }},
    {"text", "DIR", "A folder of UTF-8 text files, one per letter (0010.txt).", true,
     [](const std::string& path, bool force, const CliSetUp&) -> std::unique_ptr<Target> {
         return std::make_unique<TextTarget>(path, force);
     }},
};

class ExportCommand final : public Command {
public:
    QString Name() const override { return QStringLiteral("export"); }
    QString Synopsis() const override {
        return QStringLiteral(
            "(--mbox FILE | --maildir DIR | --text DIR) [--force] [NUMBER|FILE ...]");
    }
    QString Summary() const override {
        return QStringLiteral(
            "Writes every letter, or those named, as mail (mbox, Maildir) or text.");
    }
    void Define(QCommandLineParser& parser) const override {
        for (const TargetKind& kind : kTargetKinds)
            parser.addOption({QString::fromLatin1(kind.option),
                              QString::fromLatin1(kind.description),
                              QString::fromLatin1(kind.value)});
        parser.addOption({QStringLiteral("force"),
                          QStringLiteral("Replace the mbox file or text files that are there, "
                                         "once every letter named was written.")});
        parser.addPositionalArgument(
            QStringLiteral("letters"),
            QStringLiteral("Letters, by number or file name; all if none."),
            QStringLiteral("[NUMBER|FILE ...]"));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        const TargetKind* kind = nullptr;
        QString value;
        int named = 0;
        for (const TargetKind& each : kTargetKinds) {
            for (const QString& given : parser.values(QString::fromLatin1(each.option))) {
                kind = &each;
                value = given;
                ++named;
            }
        }
        if (named != 1 || value.isEmpty()) throw UsageError(ExportTargets());
        const bool force = parser.isSet(QStringLiteral("force"));

        const MailFolder folder = context.OpenMailDirectory();
        const LetterListing listing = LettersToWrite(context, folder, parser.positionalArguments());
        const std::string path = context.UserPath(value);
        // Text files are replaced one by one as their letters are read: with
        // --force the letters' headers are read first, so that a letter that
        // cannot be read is told before any file is replaced.
        if (force && kind->filesReplacedOneByOne && parser.positionalArguments().isEmpty())
            ListLetters(context, folder);
        // A name that named no letter, or a letter unreadable: --force
        // replaces nothing.
        if (force && context.Status() != kExitOk)
            throw CommandFailure(ForceKeptOld(PathFromBytes(path)));

        const std::unique_ptr<Target> target = kind->make(path, force, context.SetUp());
        target->Write(context, folder, listing);
        target->Finish(context.Status() == kExitOk);
        context.Out().Write(ExportDone(target->Exported(), target->Where()));
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace korvel
