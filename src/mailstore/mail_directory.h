#pragma once

#include <optional>
#include <string>

#include "file_system.h"
#include "list_order.h"
#include "message_list.h"

namespace korvel {

// Holder of the path box text: the mail directory path as typed, or as the
// last scan normalised it. Bytes in the file system's encoding.
class PathText {
public:
    virtual ~PathText() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
};

inline constexpr char kSettingsFileName[] = "KORVEL.INI";
inline constexpr char kDefaultMailDirectory[] = "C:\\MERIDIAN\\MAIL\\";

// The mail directory path saved in the settings file of `directory` (its
// first line, found without regard to letter case), without writing
// anything; nullopt when there is no settings file there. Throws IoError when
// there is one that cannot be read.
std::optional<std::string> ReadSavedMailDirectory(const DirectoryHandle& directory);

// A Wine prefix as the program is given it, made absolute: a relative one is
// meant from `startDirectory`.
std::string WinePrefixFrom(const std::string& startDirectory, const std::string& winePrefix);

// Removes the message file `fileName` (a row's FileName) from the listed
// directory `listed`, as RemoveFileEntry does: a file directly inside it, or
// a symbolic link there (never what it leads to). Throws IoError with the
// reason when nothing was removed: "File not Found" when it is gone, also for
// an empty name, and the file layer's text for any other reason ("File access
// denied" for a read-only file, a directory, a special file).
void DeleteMessageFile(const DirectoryHandle& listed, const std::string& fileName);

// The mail directory commands: scan, start-up read, save and load. Owns no
// window; works on a path text and a message list.
//
// The commands keep a current directory of their own, held open: the start
// directory at first, then the directory each scan lists, and the start
// directory again after Load or a Save that failed. A relative path, an empty one, or one that
// cannot be changed to is taken against it as the working directory would
// be; the process's own working directory is never used or changed.
class MailDirectory {
public:
    // `startDirectory` is the absolute path of the directory the program
    // started in (StartDirectory), taken once at start-up: it holds the
    // settings file and is the current directory until a scan changes it.
    // It is held open from here on. One that cannot be opened (the system
    // could not tell the program where it started) holds no settings file,
    // and nothing is listed until a scan enters an absolute path.
    // `winePrefix` is the Wine prefix whose drives a Windows drive path in
    // the path text names (see ResolveDrivePath); a relative one is taken
    // from the start directory.
    MailDirectory(PathText& path, MessageList& list, const std::string& startDirectory,
                  const std::string& winePrefix = {});

    // Start-up read: reads the settings file's first line into the path
    // text and scans. When there is no settings file (in any letter case),
    // writes the default one into StartDirectory and puts the default path
    // into the path text, without scanning. A settings file that is there
    // but cannot be read is left alone: the path text gets the default path,
    // nothing is scanned and the IoError propagates. An I/O error from the
    // scan propagates too (nothing is written then).
    void ReadStartupSettings();

    // Rebuilds the list from the directory named by the path text, makes
    // that directory the current directory and holds it open as the listed
    // directory. A relative path starts at the current directory; a path
    // that cannot be changed to (missing, not a directory, empty, without
    // search permission) leaves the current directory as it was, and that
    // one is listed. Afterwards the path text is the listed directory's
    // absolute path as getcwd(3) would give it (empty when the directory has
    // been removed meanwhile). A Windows drive path ("C:\MERIDIAN\MAIL\")
    // names a directory of the Wine prefix; one that names none there is a
    // directory that cannot be changed to, like any other. The headers are
    // read by several threads at once (ReadMessageRows); the call returns
    // once all of them have ended. Throws IoError for the first entry, in
    // listing order, that cannot be read; the rows of the entries listed
    // before it and an empty row stay, the path text keeps what was typed.
    void ScanMailDirectory();

    // Writes the path text as the settings file's single line in
    // StartDirectory; the current directory stays. Throws GeneralError on an
    // empty path (nothing changes), IoError when the write fails: the old
    // file is then unchanged and StartDirectory is the current directory, as
    // after Load.
    void SaveMailDirectory();

    // Makes StartDirectory the current directory (a failure is ignored) and
    // stays there, then reads the settings file's first line from it into
    // the path text. Throws IoError (the current directory is changed all
    // the same).
    void LoadMailDirectory();

    // Removes the listed message file `fileName` (a row's FileName) from the
    // listed directory (the free DeleteMessageFile). An empty name is that of
    // the empty row of an unreadable entry, or of no row: "File not Found".
    void DeleteMessageFile(const std::string& fileName);

    // The directory the last scan listed, held open since; no directory
    // before the first scan. Showing and deleting a message find its file
    // here, never through the current directory or a path.
    const DirectoryHandle& ListedDirectory() const { return listed_; }

private:
    PathText& path_;
    MessageList& list_;
    NumberOrder order_;
    std::string winePrefix_;
    DirectoryHandle start_;
    DirectoryHandle current_;
    DirectoryHandle listed_;
};

}  // namespace korvel
