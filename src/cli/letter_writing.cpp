#include "cli/letter_writing.h"

#include <QDir>
#include <QFile>

#include <algorithm>

#include "cli/letters.h"
#include "cli/texts.h"
#include "mailstore/errors.h"
#include "mailstore/mailbox_file.h"
#include "qtglue/text_codec.h"

namespace korvel {

namespace {

// Letters read and made at once: enough to keep every reader busy, few
// enough that their text is small beside the program.
constexpr std::size_t kBatch = 256;

}  // namespace

std::vector<std::string> LettersToWrite(CommandContext& context, const MailFolder& folder,
                                        const QStringList& arguments) {
    if (!arguments.isEmpty()) return NamedLetters(context, folder, arguments);
    const MessageRows rows = ListLetters(context, folder);
    std::vector<std::string> names;
    names.reserve(rows.Size());
    for (std::size_t i = 0; i < rows.Size(); ++i) names.emplace_back(rows.Row(i).FileName);
    return names;
}

void MakeAndTake(CommandContext& context, const MailFolder& folder,
                 const std::vector<std::string>& names,
                 const std::function<MadeLetter(const LetterFile&)>& make,
                 const std::function<void(MadeLetter&)>& take) {
    std::vector<MadeLetter> batch;
    for (std::size_t start = 0; start < names.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, names.size() - start);
        batch.assign(count, MadeLetter{});
        ForEachInParallel(count, [&](std::size_t i, unsigned) {
            const std::string& name = names[start + i];
            try {
                batch[i] = make(ReadLetter(folder.directory, name));
            } catch (const LetterUnreadable& error) {
                batch[i] = {name, {}, {}, error.what()};
            } catch (...) {
                batch[i] = {name, {}, {}, "out of memory"};
            }
        });
        for (MadeLetter& letter : batch) {
            if (letter.unreadable) {
                context.FailLetter(letter.source, QString::fromStdString(*letter.unreadable));
            } else {
                take(letter);
            }
            letter = MadeLetter{};
        }
    }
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
                messages_.try_emplace(UniqueName(name), Place{inNew, name});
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

bool Maildir::Holds(const std::string& fileName) const {
    return messages_.contains(UniqueName(fileName));
}

bool Maildir::Put(const std::string& fileName, const QByteArray& content, Existing existing) {
    const std::string unique = UniqueName(fileName);
    const auto there = messages_.find(unique);
    if (there != messages_.end() && existing == Existing::Keep) return false;
    FileReplacement::Options options;
    options.staging = &tmp_;
    options.flush = false;
    options.throughLinks = false;
    const bool replacing = there != messages_.end();
    options.existing = replacing ? ExistingFile::Replace : ExistingFile::Refuse;
    const DirectoryHandle& folder = replacing && there->second.inNew ? new_ : cur_;
    FileReplacement file(folder, replacing ? there->second.name : fileName, options);
    file.Append(std::string_view(content.constData(), static_cast<std::size_t>(content.size())));
    file.Commit();
    if (!replacing) messages_.emplace(unique, Place{false, fileName});
    return true;
}

}  // namespace korvel
