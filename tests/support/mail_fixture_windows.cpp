/*
 * Builds the same temporary mail directories on Windows, through Qt for the folder and
 * std::filesystem for its contents. Paths are held as byte strings and turned into file system
 * paths at each call. The destructor clears attributes and then deletes the tree, ignoring errors.
 */
#include <windows.h>

#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

#include "support/mail_fixture.h"

namespace korvel::test {

MailFixture::MailFixture() {
    QTemporaryDir dir(QDir::tempPath() + "/korvel-hostile-XXXXXX");
    if (!dir.isValid()) return;
    // The local QTemporaryDir would otherwise delete the folder on leaving this constructor; from
    // here the destructor has that task.
    dir.setAutoRemove(false);
    path_ = RealPath(dir);
}

MailFixture::~MailFixture() {
    if (path_.empty()) return;
    // Read-only entries must lose the attribute before they can go.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(path_), error))
        ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(FsPath(path_), error);
}

void MailFixture::Write(const std::string& name, const std::string& bytes) const {
    WriteBytes(PathOf(name), bytes);
}

void MailFixture::WriteSparse(const std::string& name, const std::string& head,
                              long long size) const {
    WriteBytes(PathOf(name), head);
    std::error_code error;
    // Growing the file adds NUL bytes after the head; a size smaller than the head cuts it.
    std::filesystem::resize_file(FsPath(PathOf(name)), static_cast<std::uintmax_t>(size), error);
    if (error) throw std::runtime_error("fixture resize failed: " + name);
}

std::vector<std::string> ListedMessageNames(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error argument, a directory that cannot be opened gives an end iterator and so an
    // empty list, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(directory), error)) {
        const std::u8string name = entry.path().filename().u8string();
        std::string bytes(name.begin(), name.end());
        if (MatchesMessagePattern(bytes)) names.push_back(std::move(bytes));
    }
    return names;
}

bool MakeDirectoryWithAMessage(const std::string& path) {
    if (!MakeEmptyDirectory(path)) return false;
    WriteBytes(JoinPath(path, "inside.msg"), Message("Inside", "A directory"));
    return true;
}

}  // namespace korvel::test
