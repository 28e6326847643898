#pragma once

// The file layer: everything the program asks of the file system goes
// through here. Names are bare entry names or paths in the file system's own
// byte encoding; file contents are bytes, never converted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace korvel {

// --- Start-up ----------------------------------------------------------------

// The process's working directory, absolute, without a trailing separator
// unless it is the root; empty when the system cannot tell (it has been
// removed, for one). Taken once, at start-up, as the start directory: the
// program never changes the process's working directory and resolves
// nothing against it.
std::string CurrentDirectory();

// --- Open directories --------------------------------------------------------

// An open directory. Files are found, read and removed relative to it, so it
// stays the directory that was opened even when its path is renamed, removed
// or taken by another directory afterwards. Closes itself.
class DirectoryHandle {
public:
    // No directory: every name looked up in it is missing.
    DirectoryHandle() = default;
    ~DirectoryHandle();
    DirectoryHandle(DirectoryHandle&& other) noexcept;
    DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
    DirectoryHandle(const DirectoryHandle&) = delete;
    DirectoryHandle& operator=(const DirectoryHandle&) = delete;

    // Opens the directory at the absolute path `path`. A directory that
    // cannot be opened, and a path that is empty or relative, give a handle
    // without a directory.
    static DirectoryHandle Open(const std::string& path);

    // The directory `path` as chdir(2) would make it the working directory
    // if `current` were the working directory: a relative path starts at
    // `current`, symbolic links are followed, and the directory must grant
    // search permission (read permission it need not: such a directory is
    // entered, its files can be opened by name, but it cannot be listed).
    // Where chdir(2) would fail (no such directory, not a directory, an
    // empty path, no search permission on the way or on the directory
    // itself) it gives a handle without a directory.
    static DirectoryHandle Enter(const DirectoryHandle& current, const std::string& path);

    // A second handle on the same directory; none without a directory.
    DirectoryHandle Duplicate() const;

    // The directory's absolute path as getcwd(3) would report it were this
    // the working directory: symbolic links resolved, without a trailing
    // separator unless it is the root. Where the system cannot tell (without
    // /proc; on Windows under Wine, for a path longer than 260 characters),
    // the path the directory was reached by instead (the one given to Open,
    // or the one Enter took), as long as that path still leads to this
    // directory. Empty without a directory, for a directory that has been
    // removed, and when neither serves.
    std::string Path() const;

    bool IsOpen() const { return handle_ != kNoHandle; }
    // The system's own handle of the directory, for the file layer's units
    // and for tests that look at it: a file descriptor where directories are
    // opened with open(2), a HANDLE on Windows. kNoHandle without a
    // directory.
    std::intptr_t NativeHandle() const { return handle_; }
    static constexpr std::intptr_t kNoHandle = -1;

private:
    DirectoryHandle(std::intptr_t handle, std::string reachedBy)
        : handle_(handle < 0 ? kNoHandle : handle), reachedBy_(std::move(reachedBy)) {}
    std::intptr_t handle_ = kNoHandle;
    // The absolute path the directory was reached by (see Path).
    std::string reachedBy_;
};

// --- Names -----------------------------------------------------------------

// Resolves `name` inside `directory` without regard to letter case: the exact
// name when an entry of that name exists, otherwise the first entry (in byte
// order) whose name equals it ignoring ASCII case, otherwise nullopt.
// Returns the entry name as it is on disk.
std::optional<std::string> ResolveEntryName(const DirectoryHandle& directory,
                                            const std::string& name);

// `directory` + '/' + `name`, or `name` when `directory` is empty. Text
// only: no function of this layer resolves a relative path against the
// process's working directory.
std::string JoinPath(const std::string& directory, const std::string& name);

// `path` split at its last separator (on Windows a backslash or a slash)
// into the folder and the name in it. A folder that is a root keeps its
// separator (POSIX "/", Windows "C:" and a backslash); the folder is empty
// when `path` has no separator. Text only.
struct PathParts {
    std::string folder;
    std::string name;
};
PathParts SplitPath(const std::string& path);

// True when `name` ends with ".msg", ignoring letter case.
bool MatchesMessagePattern(const std::string& name);

// Calls `visit` with the bare name of every entry of `directory` that matches
// "*.msg" without regard to case (hidden entries, directories and special
// files included, in the order the file system reports them), telling it also
// whether the listing reported the entry as a regular file (false when it is
// something else or the file system does not say). A directory that cannot
// be listed, or a listing that fails part-way, simply ends the enumeration.
// `visit` may throw; the listing is closed before the exception leaves.
void ForEachMessageEntry(const DirectoryHandle& directory,
                         const std::function<void(const std::string&, bool)>& visit);

// True when the entries of `directory` can be listed: it is open, and with
// read permission (a directory that may only be searched is entered, but
// lists nothing).
bool CanListEntries(const DirectoryHandle& directory);

// --- Reading text ----------------------------------------------------------

// Where the lines of a text file end.
enum class LineEnds {
    // At CR; an LF straight after the CR belongs to the line end and any
    // other LF is an ordinary character (the game's message headers).
    CarriageReturn,
    // At CR, LF or CR LF, as any editor writes them (the settings file).
    Any,
};

// A text file opened for reading, line by line. 0x1A ends the readable text
// like the end of the file; lines past the end read as empty. Opening never
// blocks (FIFOs included); anything that is not a regular file is refused
// with "File access denied". The file is closed when the reader is destroyed.
class TextReader {
public:
    // Opens the entry `name` (a bare name) of `directory`. Throws IoError.
    //
    // `listedAsRegularFile` saves the check of the file's type when a
    // directory listing has just reported the entry as a regular file. The
    // file is then opened without following a symbolic link (a link put in
    // its place since the listing gets the full check) and still without
    // blocking, so an entry replaced by a FIFO reads as empty.
    TextReader(const DirectoryHandle& directory, const std::string& name,
               LineEnds ends = LineEnds::CarriageReturn, bool listedAsRegularFile = false);
    // Reads the lines of a file already read whole, `bytes`, which must stay
    // as they are while the reader lives.
    TextReader(std::string_view bytes, LineEnds ends);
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
    // Reads at most `size` bytes of the open file into `data`; 0 at its end.
    // Throws IoError when the read fails. One per system.
    std::size_t ReadFromFile(char* data, std::size_t size);
    bool IsLineEnd(char c) const { return c == '\r' || (ends_ == LineEnds::Any && c == '\n'); }

    std::intptr_t handle_ = -1;  // the open file: as DirectoryHandle::NativeHandle
    LineEnds ends_ = LineEnds::CarriageReturn;
    std::array<char, 4096> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool filled_ = false;
    std::string_view memory_;  // what is left of the bytes read from memory
    bool inMemory_ = false;
};

// Reads the whole regular file `name` of `directory` as bytes, refusing
// anything larger than `maxBytes` with `tooLarge` set. Throws IoError when the
// file cannot be opened or read.
struct WholeFile {
    std::string bytes;
    bool tooLarge = false;
    // When the file was last modified, in seconds since 1970-01-01 UTC.
    std::int64_t modified = 0;
};
WholeFile ReadWholeFile(const DirectoryHandle& directory, const std::string& name,
                        std::size_t maxBytes);

// A file opened to be read once from its start, as the letter reader reads
// every letter: it asks the system no more than the open and the reads, and
// the modification time only when someone wants it. Closes itself.
class FileReading {
public:
    // Opens the entry `name` (a bare name) of `directory` for reading, as
    // TextReader opens it: never blocking, anything but a regular file
    // refused with "File access denied". `listedAsRegularFile` (see
    // TextReader) skips the check of the file's type: the open follows no
    // link (a link put in the entry's place since the listing gets the full
    // check), a directory put there is refused by the first read, and a FIFO
    // reads as empty. Throws IoError.
    FileReading(const DirectoryHandle& directory, const std::string& name,
                bool listedAsRegularFile);
    ~FileReading();
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;

    // Reads at most `size` bytes into `data`: how many, 0 at the end.
    // Throws IoError ("File access denied" for a directory).
    std::size_t Read(char* data, std::size_t size);

    // When the file was last modified, in seconds since 1970-01-01 UTC,
    // asked of the system on the first call. Throws IoError.
    std::int64_t Modified();

private:
    std::intptr_t handle_ = -1;  // as DirectoryHandle::NativeHandle
    std::optional<std::int64_t> modified_;
};

// --- Writing text ----------------------------------------------------------

// How WriteFileSafely finds the file of a name: without regard to letter
// case (the settings file, whose name the game's own tools write in any
// case), or by the exact name (a file the user named, such as a PDF: on a
// file system that tells letter case apart, "report.pdf" must never replace
// "Report.pdf"). Where the file system itself ignores case, both are alike.
enum class NameLookup { IgnoringCase, Exact };

// Replaces the content of the file `name` (a bare name) of `directory` by
// `content`, respecting the file that is there:
// - the name is found as `lookup` says, and a symbolic link is written
//   through: its final target gets the content, the link stays;
// - a file the user may not write is refused ("File access denied") and left
//   alone, as writing it in place would be; anything but a regular file is
//   refused the same way;
// - a link's relative target is found from the directory holding the link;
// - the content goes into a temporary file beside the target, flushed to
//   disk and renamed over it, with the old file's mode, and its owner and
//   group where the process may set them; on any failure the old file is
//   left as it was and the temporary file removed;
// - only when no temporary file can be made beside it (a directory the user
//   may not write, holding a file the user may) is the file rewritten in
//   place.
// Throws IoError.
void WriteFileSafely(const DirectoryHandle& directory, const std::string& name,
                     const std::string& content, NameLookup lookup = NameLookup::IgnoringCase);

// --- Writing a file in pieces ----------------------------------------------

// What FileReplacement does with a file already there under the name:
// replaces it, or refuses it. RefuseAtCommit is for a writer that knows the
// name is free (a Maildir listed once at the start): the name is not looked
// up before the temporary file is made (on POSIX; Windows looks as Refuse
// does), and the Commit never replaces whatever came meanwhile, a link
// included, and says "File exists".
enum class ExistingFile { Replace, Refuse, RefuseAtCommit };

// A file written in pieces through the safe save, for content too large to
// hold at once: as WriteFileSafely finds the file (links written through, a
// file the user may not write or anything but a regular file refused) and
// keeps the old file's mode, the content goes into a fresh temporary file,
// which Commit flushes to disk and renames over the old file. Until then the
// old file stays as it was; a replacement destroyed before its Commit, and
// one whose Commit fails, leaves no temporary file behind, and so does a
// signal that stops the program meanwhile (interrupt_undo.h). There is no
// in-place rewrite: a directory the user may not write is refused. Every
// function throws IoError.
class FileReplacement {
public:
    struct Options {
        NameLookup lookup = NameLookup::Exact;
        // Refuse: a file already there is refused with "File exists", at
        // once and again at the Commit, which never replaces one that came
        // meanwhile.
        ExistingFile existing = ExistingFile::Replace;
        // The directory the temporary file is made in instead of beside the
        // file (on the same file system: a Maildir's tmp/ for its cur/).
        const DirectoryHandle* staging = nullptr;
        // Whether Close flushes the file to disk, and Commit the rename. A
        // writer of many files may leave that to the system, as a copy does.
        bool flush = true;
        // Whether a symbolic link of the name is written through (its final
        // target gets the content), or taken as an entry of its own: a
        // file already there, which Refuse refuses and Replace replaces
        // (the link goes, what it leads to stays as it was). In a folder of
        // many files, nothing is written through a link put there.
        bool throughLinks = true;
        // The process id the temporary file's name carries, to tell it from
        // another program's; 0: asked of the system for each file. A writer
        // of many files asks once.
        std::uint64_t processId = 0;
    };

    // Starts the file `name` (a bare name) of `directory`; both directories
    // must stay open until the Commit.
    FileReplacement(const DirectoryHandle& directory, const std::string& name,
                    const Options& options);
    ~FileReplacement();
    FileReplacement(FileReplacement&& other) noexcept;
    FileReplacement& operator=(FileReplacement&& other) noexcept;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Adds `bytes` at the end of the new content.
    void Append(std::string_view bytes);
    // Ends the content: written out, flushed to disk if the options say so,
    // and closed. Nothing more can be appended.
    void Close();
    // Closes the content if that has not been done, and puts the file in
    // place of the old one.
    void Commit();

private:
    struct State;  // one per system
    // Deletes a State where its type is known (the system's unit), so that
    // the moves and the destructor are written once for both systems.
    struct DeleteState {
        void operator()(State* state) const noexcept;
    };
    void Abandon() noexcept;
    std::unique_ptr<State, DeleteState> state_;
};

// --- Deleting --------------------------------------------------------------

// Removes the file `name` from `directory`, resolving the name without
// regard to letter case: a regular file, or a symbolic link, which goes
// itself, never what it leads to. `name` must be a bare entry name: nothing
// outside `directory` is ever removed. Refused with "File access denied":
// - a directory or a special file (FIFO, socket, device), and a link that
//   leads to one (a link that leads nowhere any more goes);
// - a read-only file: one whose permission bits grant nobody write access,
//   whoever asks (root too, whom the system would let remove it).
// Throws IoError: "File not found" when there is no such entry, "File access
// denied" as above, and the system's reason when the removal itself fails.
void RemoveFileEntry(const DirectoryHandle& directory, const std::string& name);

}  // namespace korvel
