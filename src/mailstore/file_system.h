#pragma once

// The file layer: everything the program asks of the file system goes
// through here. Names are bare entry names or paths in the file system's own
// byte encoding; file contents are bytes, never converted.

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// --- Working directory -----------------------------------------------------

// The process's current working directory, absolute, without a trailing
// separator unless it is the root.
std::string CurrentDirectory();

// Changes the working directory. A failure (missing directory, empty path,
// no access) leaves the directory as it was and is not reported.
void ChangeDirectory(const std::string& path);

// --- Names -----------------------------------------------------------------

// Resolves `name` inside `directory` without regard to letter case: the exact
// name when an entry of that name exists, otherwise the first entry (in byte
// order) whose name equals it ignoring ASCII case, otherwise nullopt.
// `directory` empty means the working directory. Returns the entry name as it
// is on disk.
std::optional<std::string> ResolveEntryName(const std::string& directory, const std::string& name);

// `directory` + '/' + `name`, or `name` when `directory` is empty.
std::string JoinPath(const std::string& directory, const std::string& name);

// True when `name` ends with ".msg", ignoring letter case.
bool MatchesMessagePattern(const std::string& name);

// Calls `visit` with the bare name of every entry of `directory` that matches
// "*.msg" without regard to case: hidden entries, directories and special
// files included, in the order the file system reports them. A directory that
// cannot be listed, or a listing that fails part-way, simply ends the
// enumeration. `visit` may throw; the listing is closed before the exception
// leaves.
void ForEachMessageEntry(const std::string& directory,
                         const std::function<void(const std::string&)>& visit);

// The same, telling `visit` also whether the listing reported the entry as a
// regular file (false when it is something else or the file system does not
// say).
void ForEachMessageEntry(const std::string& directory,
                         const std::function<void(const std::string&, bool)>& visit);

// --- Reading text ----------------------------------------------------------

// A text file opened for reading, line by line. A line ends at CR; an LF
// straight after the CR belongs to the line end; any other LF is an ordinary
// character. 0x1A ends the readable text like the end of the file. Lines past
// the end read as empty. Opening never blocks (FIFOs included); anything that
// is not a regular file is refused with "File access denied". The file is
// closed when the reader is destroyed.
class TextReader {
public:
    // Opens `path` (a bare name is resolved in the working directory exactly
    // as given). Throws IoError.
    //
    // `listedAsRegularFile` saves the check of the file's type when a
    // directory listing has just reported the entry as a regular file. The
    // file is then opened without following a symbolic link (a link put in
    // its place since the listing gets the full check) and still without
    // blocking, so an entry replaced by a FIFO reads as empty.
    explicit TextReader(const std::string& path, bool listedAsRegularFile = false);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // Reads the next line and moves to the start of the following one.
    // Keeps at most `keep` bytes of the line in the result while still
    // consuming all of it. Throws IoError when a read fails.
    std::string ReadLine(std::size_t keep = std::string::npos);

    // The same, into `line` (replacing its content), so that a caller
    // reading many lines can reuse one buffer.
    void ReadLineInto(std::string& line, std::size_t keep = std::string::npos);

private:
    bool Fill();
    int fd_ = -1;
    std::array<char, 4096> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool filled_ = false;
};

// Reads a whole regular file as bytes, refusing anything larger than
// `maxBytes` with `tooLarge` set. Throws IoError when the file cannot be
// opened or read.
struct WholeFile {
    std::string bytes;
    bool tooLarge = false;
};
WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes);

// --- Writing text ----------------------------------------------------------

// Writes `content` to `path` safely: into a temporary file beside it, flushed
// to disk, then renamed over the old file. On any failure the old file is left
// as it was, the temporary file is removed and IoError is thrown.
void WriteFileAtomically(const std::string& path, const std::string& content);

// Seam for tests: when set, called before each write(2) of the atomic writer
// with the number of bytes about to be written; returning an errno value
// other than 0 makes that write fail with it.
using WriteFaultHook = std::function<int(std::size_t)>;
void SetWriteFaultHookForTesting(WriteFaultHook hook);

// --- Deleting --------------------------------------------------------------

// Removes the regular file `name` from `directory`, resolving the name
// without regard to letter case. Never removes a directory, a symbolic link
// target or anything outside `directory`; `name` must be a bare entry name.
// Returns false when nothing was removed.
bool DeleteRegularFile(const std::string& directory, const std::string& name);

}  // namespace korvel
