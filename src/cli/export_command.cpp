#include <QDir>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/letters.h"
#include "cli/mail_format.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/texts.h"
#include "qtglue/text_codec.h"
#include "reading/message_loader.h"

namespace korvel {

namespace {

// Letters read and written at once: enough to keep every reader busy, few
// enough that their text is small beside the program.
constexpr std::size_t kBatch = 256;

// One letter ready to be written: its file name there and its content, or
// why it could not be read.
struct Written {
    std::string source;  // the letter's file
    std::string name;
    QByteArray content;
    std::optional<std::string> unreadable;
};

// Where the letters go. Take gets them in order.
class Target {
public:
    virtual ~Target() = default;
    virtual Written Make(const LetterFile& letter) const = 0;
    // Throws IoError when nothing can be written any more.
    virtual void Take(CommandContext& context, Written& letter) = 0;
    virtual void Finish() = 0;
    virtual QString Where() const = 0;
    // How many letters are in place.
    virtual qsizetype Exported() const = 0;
};

// A folder the user named, made when missing (only for the user), and held
// open. Throws CommandFailure.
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

// One mbox file, written through the safe save: complete or not at all.
class MboxTarget final : public Target {
public:
    MboxTarget(const std::string& path, bool force) : path_(path) {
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
            if (error.Code() == io_code::FileExists)
                throw CommandFailure(ExportTargetExists(PathFromBytes(path)));
            throw CommandFailure(
                CannotWrite(PathFromBytes(path), QString::fromStdString(error.what())));
        }
    }
    Written Make(const LetterFile& letter) const override {
        return {letter.name, {}, MboxEntry(FormatMessage(letter)), std::nullopt};
    }
    void Take(CommandContext&, Written& letter) override {
        Guard([&] {
            file_->Append(std::string_view(letter.content.constData(),
                                           static_cast<std::size_t>(letter.content.size())));
        });
        ++appended_;
    }
    void Finish() override {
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
            throw CommandFailure(
                CannotWrite(PathFromBytes(path_), QString::fromStdString(error.what())));
        }
    }
    std::string path_;
    DirectoryHandle folder_;
    std::unique_ptr<FileReplacement> file_;
    qsizetype appended_ = 0;
};

// A file per letter in a folder: each written beside its place (or in a
// staging folder) and renamed into place once complete, replacing the file
// an earlier export wrote. The files are not flushed to disk: waiting for
// the disk, per letter or for the whole folder at the end, would make an
// export of many letters take several times as long as writing them, and the
// system writes them out as it writes any file copied.
class FilesTarget : public Target {
public:
    FilesTarget(std::string path, DirectoryHandle folder, DirectoryHandle staging)
        : path_(std::move(path)), folder_(std::move(folder)), staging_(std::move(staging)) {}

    void Take(CommandContext& context, Written& letter) override {
        FileReplacement::Options options;
        options.staging = staging_.IsOpen() ? &staging_ : nullptr;
        options.flush = false;
        try {
            FileReplacement file(folder_, letter.name, options);
            file.Append(std::string_view(letter.content.constData(),
                                         static_cast<std::size_t>(letter.content.size())));
            file.Commit();
            ++committed_;
        } catch (const IoError& error) {
            context.FailLetter(letter.source, QString::fromStdString(error.what()));
        }
    }
    void Finish() override {}
    QString Where() const override { return PathFromBytes(path_); }
    qsizetype Exported() const override { return committed_; }

private:
    std::string path_;
    DirectoryHandle folder_;
    DirectoryHandle staging_;
    qsizetype committed_ = 0;
};

class MaildirTarget final : public FilesTarget {
public:
    // `path` is made first (MakeFolder), then its cur/, tmp/ and new/.
    MaildirTarget(const std::string& path, char separator)
        : FilesTarget(path, Sub(path, "cur"), Sub(path, "tmp")), separator_(separator) {
        Sub(path, "new");
    }
    Written Make(const LetterFile& letter) const override {
        const MailMessage message = FormatMessage(letter);
        return {letter.name, MaildirFileName(message, separator_), message.text, std::nullopt};
    }

private:
    static DirectoryHandle Sub(const std::string& path, const char* name) {
        MakeFolder(path);
        return MakeFolder(JoinPath(path, name));
    }
    char separator_;
};

class TextTarget final : public FilesTarget {
public:
    TextTarget(const std::string& path, DirectoryHandle folder)
        : FilesTarget(path, std::move(folder), DirectoryHandle()) {}
    Written Make(const LetterFile& letter) const override {
        QByteArray text = MessagePaneText(letter.bytes).toUtf8();
        if (!text.isEmpty() && !text.endsWith('\n')) text += '\n';
        // "0010.msg" becomes "0010.txt".
        return {letter.name, letter.name.substr(0, letter.name.size() - 4) + ".txt", text,
                std::nullopt};
    }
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
        parser.addOption({QStringLiteral("mbox"),
                          QStringLiteral("One mbox file (mboxrd), written whole or not at all."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("maildir"),
                          QStringLiteral("A Maildir, made when missing; letters exported again "
                                         "replace their files."),
                          QStringLiteral("DIR")});
        parser.addOption(
            {QStringLiteral("text"),
             QStringLiteral("A folder of UTF-8 text files, one per letter (0010.txt)."),
             QStringLiteral("DIR")});
        parser.addOption(
            {QStringLiteral("force"), QStringLiteral("Replace an mbox file that is there.")});
        parser.addPositionalArgument(
            QStringLiteral("letters"),
            QStringLiteral("Letters, by number or file name; all if none."),
            QStringLiteral("[NUMBER|FILE ...]"));
    }
    int Run(CommandContext& context, const QCommandLineParser& parser) const override {
        QStringList targets;
        for (const char* option : {"mbox", "maildir", "text"})
            for (const QString& value : parser.values(QString::fromLatin1(option)))
                targets << QString::fromLatin1(option) + u'=' + value;
        if (targets.size() != 1) throw UsageError(ExportTargets());
        const QString kind = targets.first().section(u'=', 0, 0);
        const QString value = targets.first().section(u'=', 1);
        if (value.isEmpty()) throw UsageError(ExportTargets());

        const MailFolder folder = context.OpenMailDirectory();
        std::vector<std::string> names;
        if (parser.positionalArguments().isEmpty()) {
            const MessageRows rows = ListLetters(context, folder);
            names.reserve(rows.Size());
            for (std::size_t i = 0; i < rows.Size(); ++i) names.emplace_back(rows.Row(i).FileName);
        } else {
            names = NamedLetters(context, folder, parser.positionalArguments());
        }

        const std::string path = context.UserPath(value);
        std::unique_ptr<Target> target;
        if (kind == u"mbox") {
            target = std::make_unique<MboxTarget>(path, parser.isSet(QStringLiteral("force")));
        } else if (kind == u"maildir") {
            target = std::make_unique<MaildirTarget>(path, context.SetUp().maildirInfoSeparator);
        } else {
            target = std::make_unique<TextTarget>(path, MakeFolder(path));
        }

        std::vector<Written> batch;
        for (std::size_t start = 0; start < names.size(); start += kBatch) {
            const std::size_t count = std::min(kBatch, names.size() - start);
            batch.assign(count, Written{});
            ForEachInParallel(count, [&](std::size_t i, unsigned) {
                const std::string& name = names[start + i];
                try {
                    batch[i] = target->Make(ReadLetter(folder.directory, name));
                } catch (const LetterUnreadable& error) {
                    batch[i] = {name, {}, {}, error.what()};
                } catch (...) {
                    batch[i] = {name, {}, {}, "out of memory"};
                }
            });
            for (Written& letter : batch) {
                if (letter.unreadable) {
                    context.FailLetter(letter.source, QString::fromStdString(*letter.unreadable));
                } else {
                    target->Take(context, letter);
                }
                letter = Written{};
            }
        }
        target->Finish();
        context.Out().Write(ExportDone(target->Exported(), target->Where()));
        return kExitOk;
    }
};

}  // namespace

std::unique_ptr<Command> MakeExportCommand() { return std::make_unique<ExportCommand>(); }

}  // namespace korvel
