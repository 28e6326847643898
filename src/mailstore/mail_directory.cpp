#include "mail_directory.h"

#include <optional>
#include <string>
#include <utility>

#include "errors.h"
#include "file_system.h"
#include "list_order.h"
#include "message_scan.h"
#include "texts.h"
#include "typed_path.h"

namespace korvel {

namespace {

constexpr char kLineEnd[] = "\r\n";

// The first line of the settings file `name` of `directory`. A user may have
// edited the file with any editor, which ends lines with CR LF, or with a
// bare LF on Linux, so any line end ends it.
std::string ReadSettingsLine(const DirectoryHandle& directory, const std::string& name) {
    TextReader reader(directory, name, LineEnds::Any);
    return reader.ReadLine();
}

}  // namespace

std::optional<std::string> ReadSavedMailDirectory(const DirectoryHandle& directory) {
    const auto name = ResolveEntryName(directory, kSettingsFileName);
    if (!name) return std::nullopt;
    return ReadSettingsLine(directory, *name);
}

// A relative Wine prefix is meant from where the program was started.
std::string WinePrefixFrom(const std::string& startDirectory, const std::string& winePrefix) {
    if (winePrefix.empty() || winePrefix.front() == '/') return winePrefix;
    return JoinPath(startDirectory, winePrefix);
}

void DeleteMessageFile(const DirectoryHandle& listed, const std::string& fileName) {
    try {
        RemoveFileEntry(listed, fileName);
    } catch (const IoError& e) {
        // Any other reason is told as the file layer gives it.
        if (e.Code() != io_code::FileNotFound) throw;
        throw IoError(io_code::FileNotFound, kDeleteFileNotFound);
    }
}

MailDirectory::MailDirectory(PathText& path, MessageList& list, const std::string& startDirectory,
                             const std::string& winePrefix)
    : path_(path),
      list_(list),
      winePrefix_(WinePrefixFrom(startDirectory, winePrefix)),
      start_(DirectoryHandle::Open(startDirectory)),
      current_(start_.Duplicate()) {}

void MailDirectory::ReadStartupSettings() {
    const auto settingsName = ResolveEntryName(start_, kSettingsFileName);
    if (!settingsName) {
        // The first start here: the default settings file and path.
        WriteFileSafely(start_, kSettingsFileName, std::string(kDefaultMailDirectory) + kLineEnd);
        path_.SetText(kDefaultMailDirectory);
        return;
    }
    std::string line;
    try {
        line = ReadSettingsLine(start_, *settingsName);
    } catch (const IoError&) {
        // A settings file that is there but cannot be read is never
        // replaced: the saved path may still be in it. Start as on a first
        // start and tell why.
        path_.SetText(kDefaultMailDirectory);
        throw;
    }
    path_.SetText(line);
    ScanMailDirectory();
}

void MailDirectory::ScanMailDirectory() {
    list_.Clear();
    const std::string typed = path_.Text();
    // A drive path of the game under Wine names a directory of the prefix.
    if (const std::optional<std::string> target = ResolveTypedPath(typed, winePrefix_)) {
        // A directory that cannot be changed to leaves the current one.
        if (DirectoryHandle entered = DirectoryHandle::Enter(current_, *target); entered.IsOpen())
            current_ = std::move(entered);
    }
    // From here on the listed directory is held open: showing and deleting
    // find its files through it, wherever its path goes meanwhile.
    listed_ = current_.Duplicate();
    const std::string listedPath = listed_.Path();

    ScannedRows scanned = ReadMessageRows(listed_, order_);
    // After an entry that cannot be read, the rows read before it stay,
    // followed by its empty row; the path text keeps what was typed.
    list_.SetRows(std::move(scanned.rows), scanned.errorCode.has_value());
    if (scanned.errorCode) throw IoError(*scanned.errorCode);
    path_.SetText(listedPath);
}

void MailDirectory::SaveMailDirectory() {
    const std::string text = path_.Text();
    if (text.empty()) throw GeneralError(kTypePathToSave);
    // Save goes to the start directory for the write and back to the
    // current directory only once the write has succeeded: after a failed
    // write, the start directory is the current one (as after Load).
    DirectoryHandle remembered = current_.Duplicate();
    if (DirectoryHandle start = DirectoryHandle::Enter(start_, "."); start.IsOpen())
        current_ = std::move(start);
    // The writer itself replaces the settings file under whatever letter
    // case it has.
    WriteFileSafely(start_, kSettingsFileName, text + kLineEnd);
    if (remembered.IsOpen()) current_ = std::move(remembered);
}

void MailDirectory::LoadMailDirectory() {
    // Load stays in the start directory, where the settings file is: until
    // a scan changes elsewhere, a path that cannot be changed to, or an
    // empty or relative one, lists or resolves against it. Showing and
    // deleting are not affected: they use the listed directory.
    if (DirectoryHandle start = DirectoryHandle::Enter(start_, "."); start.IsOpen())
        current_ = std::move(start);
    const auto name = ResolveEntryName(start_, kSettingsFileName);
    path_.SetText(ReadSettingsLine(start_, name.value_or(kSettingsFileName)));
}

void MailDirectory::DeleteMessageFile(const std::string& fileName) {
    korvel::DeleteMessageFile(listed_, fileName);
}

}  // namespace korvel
