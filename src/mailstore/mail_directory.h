#pragma once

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

// The mail directory commands: scan, start-up read, save and load. Owns no
// window; works on a path text and a message list.
class MailDirectory {
public:
    // `winePrefix` is the Wine prefix whose drives a Windows drive path in
    // the path text names (see ResolveDrivePath).
    MailDirectory(PathText& path, MessageList& list, std::string winePrefix = {});

    // Start-up read: fixes StartDirectory, reads the settings file's first
    // line into the path text and scans. When there is no settings file (in
    // any letter case), writes the default one into StartDirectory and puts
    // the default path into the path text, without scanning. A settings file
    // that is there but cannot be read is left alone: the path text gets the
    // default path, nothing is scanned and the IoError propagates. An I/O
    // error from the scan propagates too (nothing is written then).
    void ReadStartupSettings();

    // Rebuilds the list from the directory named by the path text, makes
    // that directory the working directory and holds it open as the listed
    // directory. A Windows drive path ("C:\MERIDIAN\MAIL\") names a
    // directory of the Wine prefix; one that names none there is a
    // directory that cannot be changed to, like any other. The headers are
    // read by several threads at once (ReadMessageRows); the call returns
    // once all of them have ended. Throws IoError for the first entry, in
    // listing order, that cannot be read; the rows of the entries listed
    // before it and an empty row stay, the path text keeps what was typed.
    void ScanMailDirectory();

    // Writes the path text as the settings file's single line in
    // StartDirectory. Throws GeneralError on an empty path, IoError when the
    // write fails (the old file is then unchanged).
    void SaveMailDirectory();

    // Makes StartDirectory the working directory (a failure is ignored) and
    // stays there, then reads the settings file's first line from it into
    // the path text. Throws IoError (the working directory is changed all
    // the same).
    void LoadMailDirectory();

    // Removes the listed message file `fileName` (a row's FileName) from the
    // listed directory, as RemoveFileEntry does: a file directly inside it,
    // or a symbolic link there (never what it leads to). Throws IoError with
    // the reason when nothing was removed: "File not Found" when it is gone,
    // also for an empty name (the empty row of an unreadable entry, or no
    // row), and the file layer's text for any other reason ("File access
    // denied" for a read-only file, a directory, a special file).
    void DeleteMessageFile(const std::string& fileName);

    const std::string& StartDirectory() const { return startDirectory_; }

    // The directory the last scan listed, held open since; no directory
    // before the first scan. Showing and deleting a message find its file
    // here, never through the working directory or a path.
    const DirectoryHandle& ListedDirectory() const { return listed_; }

    // For tests and for programs that skip the start-up read.
    void SetStartDirectory(const std::string& dir) { startDirectory_ = dir; }

private:
    PathText& path_;
    MessageList& list_;
    NumberOrder order_;
    std::string winePrefix_;
    std::string startDirectory_;
    DirectoryHandle listed_;
};

}  // namespace korvel
