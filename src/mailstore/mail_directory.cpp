#include "mail_directory.h"

#include <utility>

#include "drive_path.h"
#include "errors.h"
#include "file_system.h"
#include "list_order.h"
#include "message_scan.h"

namespace korvel {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kEmptyPathMessage[] = "Type the path that you would like saved";
// The delete command's own words for a message file that is not there.
constexpr char kDeleteNotFoundMessage[] = "File not Found";

// The settings file's first line. Editors on this system end lines with a
// bare LF, so any line end ends it.
std::string ReadSettingsLine(const std::string& path) {
    TextReader reader(path, LineEnds::Any);
    return reader.ReadLine();
}

// The settings file in `directory`, under whatever letter case it has there.
std::string SettingsPath(const std::string& directory) {
    const auto name = ResolveEntryName(directory, kSettingsFileName);
    return JoinPath(directory, name.value_or(kSettingsFileName));
}

}  // namespace

MailDirectory::MailDirectory(PathText& path, MessageList& list, std::string winePrefix)
    : path_(path), list_(list), winePrefix_(std::move(winePrefix)) {}

void MailDirectory::ReadStartupSettings() {
    startDirectory_ = CurrentDirectory();
    const auto settingsName = ResolveEntryName(startDirectory_, kSettingsFileName);
    if (!settingsName) {
        // The first start here: the default settings file and path.
        WriteFileSafely(JoinPath(startDirectory_, kSettingsFileName),
                        std::string(kDefaultMailDirectory) + kLineEnd);
        path_.SetText(kDefaultMailDirectory);
        return;
    }
    std::string line;
    try {
        line = ReadSettingsLine(JoinPath(startDirectory_, *settingsName));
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
    if (!IsDrivePath(typed)) {
        ChangeDirectory(typed);
    } else if (const auto resolved = ResolveDrivePath(typed, winePrefix_)) {
        // The game runs under Wine: its drives are directories of the prefix.
        ChangeDirectory(*resolved);
    }
    // From here on the listed directory is held open: showing and deleting
    // find its files through it, wherever its path goes meanwhile.
    listed_ = DirectoryHandle::Open(std::string());
    const std::string listedPath = CurrentDirectory();

    ScannedRows scanned = ReadMessageRows(listed_, order_);
    // After an entry that cannot be read, the rows read before it stay,
    // followed by its empty row; the path text keeps what was typed.
    list_.SetRows(std::move(scanned.rows), scanned.errorCode.has_value());
    if (scanned.errorCode) throw IoError(*scanned.errorCode);
    path_.SetText(listedPath);
}

void MailDirectory::SaveMailDirectory() {
    const std::string text = path_.Text();
    if (text.empty()) throw GeneralError(kEmptyPathMessage);
    // The writer itself replaces the settings file under whatever letter
    // case it has.
    WriteFileSafely(JoinPath(startDirectory_, kSettingsFileName), text + kLineEnd);
}

void MailDirectory::LoadMailDirectory() {
    // Load stays in the start directory, where the settings file is: until
    // a scan changes elsewhere, a path that cannot be changed to, or an
    // empty or relative one, lists or resolves against it. Showing and
    // deleting are not affected: they use the listed directory.
    ChangeDirectory(startDirectory_);
    path_.SetText(ReadSettingsLine(SettingsPath(startDirectory_)));
}

void MailDirectory::DeleteMessageFile(const std::string& fileName) {
    try {
        RemoveFileEntry(listed_, fileName);
    } catch (const IoError& e) {
        // Any other reason is told as the file layer gives it.
        if (e.Code() != io_code::FileNotFound) throw;
        throw IoError(io_code::FileNotFound, kDeleteNotFoundMessage);
    }
}

}  // namespace korvel
