#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "errors_posix.h"
#include "file_name_text.h"
#include "interrupt_undo.h"
#include "whole_file_read.h"

namespace korvel {

namespace {

constexpr std::size_t kWriteChunk = 4096;
// As many symbolic links as the system itself follows in one path.
constexpr int kMaxLinkHops = 40;

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }
    void Reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// The file descriptor a handle of this layer holds.
int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// A path holding a NUL byte would silently name a shorter path.
bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           !HasNul(name);
}

// A listing of the directory open as `dirFd`, from its first entry. The
// listing has a descriptor of its own, so it never disturbs another one.
DirHandle OpenListing(int dirFd) {
    if (dirFd < 0) return nullptr;
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return nullptr;
    DIR* dir = ::fdopendir(listFd);
    if (dir == nullptr) ::close(listFd);
    return DirHandle(dir);
}

// The first entry (in byte order) of an open directory whose name equals
// `name` ignoring ASCII case.
std::optional<std::string> FindIgnoringCase(DIR* dir, const std::string& name) {
    std::optional<std::string> best;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const std::string candidate = entry->d_name;
        if (EqualsIgnoringAsciiCase(candidate, name) && (!best || candidate < *best)) {
            best = candidate;
        }
    }
    return best;
}

// Opens an existing file for reading without ever blocking and makes sure it
// is a regular file: `name` relative to `dirFd`. `listedAsRegularFile` (see
// TextReader) trusts a listing that has just said so: `info` is then left as
// it was, unless a link has taken the file's place and gets the full check.
FileDescriptor OpenRegularForReading(int dirFd, const std::string& name, struct stat* info,
                                     bool listedAsRegularFile = false) {
    if (HasNul(name)) throw IoError(io_code::InvalidFilename);
    if (listedAsRegularFile) {
        FileDescriptor fd(
            ::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Get() >= 0) return fd;
        if (errno != ELOOP) ThrowIoErrorFromErrno(errno);
    }
    FileDescriptor fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) ThrowIoErrorFromErrno(errno);
    if (::fstat(fd.Get(), info) != 0) ThrowIoErrorFromErrno(errno);
    if (!S_ISREG(info->st_mode)) throw IoError(io_code::AccessDenied);
    return fd;
}

// The descriptor of `directory` to open the entry `name` in. Only a bare
// name inside an open directory is ever opened.
int EntryDirectory(const DirectoryHandle& directory, const std::string& name) {
    if (!directory.IsOpen()) throw IoError(io_code::FileNotFound);
    if (!IsBareName(name)) throw IoError(io_code::InvalidFilename);
    return Fd(directory.NativeHandle());
}

// Reads up to `size` bytes, retrying on interruption. Throws IoError.
std::size_t ReadSome(int fd, char* data, std::size_t size) {
    while (true) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIoErrorFromErrno(errno);
    }
}

// Writes all of `content`, in chunks. Returns 0 or the errno value of the
// failure.
int WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t chunk = std::min(kWriteChunk, content.size() - done);
        const ssize_t n = ::write(fd, content.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Where writing an entry puts the content: the directory that holds it (the
// one the caller opened, or one reached through a link, held by `owned`)
// and the entry's name there.
struct WritePlace {
    FileDescriptor owned;
    int directory = -1;
    std::string name;
};

// The entry that writing `name` in `dirFd` reaches: `name` itself, or the
// final target of the symbolic links it starts, which need not exist yet.
// A relative target is found from the directory holding the link, as the
// system does. Throws IoError.
WritePlace FinalTarget(int dirFd, std::string name) {
    WritePlace place{FileDescriptor(), dirFd, std::move(name)};
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        std::vector<char> link(PATH_MAX);
        const ssize_t n =
            ::readlinkat(place.directory, place.name.c_str(), link.data(), link.size());
        if (n < 0) {
            // Not a link (EINVAL) or not there (ENOENT): this is the file.
            if (errno == EINVAL || errno == ENOENT) return place;
            ThrowIoErrorFromErrno(errno);
        }
        if (static_cast<std::size_t>(n) >= link.size()) ThrowIoErrorFromErrno(ENAMETOOLONG);
        const std::string target(link.data(), static_cast<std::size_t>(n));
        if (target.empty()) ThrowIoErrorFromErrno(ENOENT);
        PathParts parts = SplitPath(target);
        if (!parts.folder.empty()) {
            FileDescriptor next(
                ::openat(place.directory, parts.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (next.Get() < 0) ThrowIoErrorFromErrno(errno);
            place.directory = next.Get();
            place.owned = std::move(next);
        }
        place.name = std::move(parts.name);
    }
    ThrowIoErrorFromErrno(ELOOP);
}

// Gives the file open as `fd` the owner, group and mode of `old`. Owner and
// group are kept as far as the process may set them; failing to keep them
// is no error, failing to keep the mode is. Returns 0 or an errno value.
int KeepOwnerAndMode(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
        // Neither may be set: the file is the process's own.
    }
    return ::fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

// Creates a fresh file `temp` beside the entry `base` of `dirFd` for its new
// content. A name that is taken (by another writer, or left by one that
// died) is passed over for the next. With `undo`, the file is recorded to be
// removed by a signal before it is made, so that no signal finds it there
// unrecorded (a name of this process's number that is taken was left by a
// process of the same number that is gone). Returns the descriptor, or -1
// with `err` set.
FileDescriptor CreateTemporaryBeside(int dirFd, const std::string& base, std::string& temp,
                                     int& err, InterruptUndo* undo = nullptr,
                                     std::uint64_t processId = 0) {
    const std::string pid =
        std::to_string(processId != 0 ? processId : static_cast<std::uint64_t>(::getpid()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = "." + base + ".tmp";
        temp += pid;
        temp += '-';
        temp += std::to_string(attempt);
        if (undo != nullptr) *undo = InterruptUndo::RemoveEntry(dirFd, temp);
        FileDescriptor fd(::openat(dirFd, temp.c_str(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.Get() >= 0) return fd;
        if (errno != EEXIST) {
            err = errno;
            if (undo != nullptr) undo->Forget();
            return FileDescriptor();
        }
    }
    err = EEXIST;
    if (undo != nullptr) undo->Forget();
    return FileDescriptor();
}

// Rewrites the file open for writing as `fd` with `content`. Throws IoError.
void RewriteInPlace(FileDescriptor fd, const std::string& content) {
    int err = WriteAll(fd.Get(), content);
    if (err == 0 && ::ftruncate(fd.Get(), static_cast<off_t>(content.size())) != 0) err = errno;
    if (err == 0 && ::fsync(fd.Get()) != 0) err = errno;
    if (err == 0 && ::close(fd.Release()) != 0) err = errno;
    if (err != 0) ThrowIoErrorFromErrno(err);
}

// `path` without the slashes at its end, the root's own excepted.
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// True when the absolute path `path` leads to the directory open as `fd`.
bool SameDirectory(const std::string& path, int fd) {
    struct stat there {};
    struct stat held {};
    return !path.empty() && ::stat(path.c_str(), &there) == 0 && ::fstat(fd, &held) == 0 &&
           there.st_dev == held.st_dev && there.st_ino == held.st_ino;
}

}  // namespace

// --- Start-up ----------------------------------------------------------------

std::string CurrentDirectory() {
    std::string buffer(256, '\0');
    while (true) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
            buffer.resize(std::strlen(buffer.c_str()));
            return buffer;
        }
        if (errno != ERANGE) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

// --- Open directories --------------------------------------------------------

DirectoryHandle::~DirectoryHandle() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), reachedBy_(std::move(other.reachedBy_)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (handle_ >= 0) ::close(Fd(handle_));
        handle_ = std::exchange(other.handle_, -1);
        reachedBy_ = std::move(other.reachedBy_);
    }
    return *this;
}

DirectoryHandle DirectoryHandle::Open(const std::string& path) {
    if (path.empty() || path.front() != '/' || HasNul(path)) return DirectoryHandle();
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A directory that may be searched but not read still holds files that
    // can be opened by name.
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return DirectoryHandle(fd, WithoutTrailingSlashes(path));
}

DirectoryHandle DirectoryHandle::Enter(const DirectoryHandle& current, const std::string& path) {
    if (path.empty() || HasNul(path)) return DirectoryHandle();
    // The way there: search permission on every directory passed through,
    // as for any path.
    const FileDescriptor way(
        ::openat(Fd(current.NativeHandle()), path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (way.Get() < 0) return DirectoryHandle();
    // The directory itself must grant search permission too, which opening
    // by path does not ask. Looking up "." in it does: a lookup checks search
    // permission on the directory it starts from.
    int fd = ::openat(way.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Searchable but not readable: entered all the same, as chdir(2) does.
    if (fd < 0 && errno == EACCES) fd = ::openat(way.Get(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return DirectoryHandle();
    // The path that reached it: a relative one taken from where it started.
    std::string reachedBy = path.front() == '/' ? path : current.Path();
    if (path.front() != '/' && path != "." && !reachedBy.empty())
        reachedBy = JoinPath(reachedBy, path);
    return DirectoryHandle(fd, WithoutTrailingSlashes(reachedBy));
}

DirectoryHandle DirectoryHandle::Duplicate() const {
    if (handle_ < 0) return DirectoryHandle();
    return DirectoryHandle(::fcntl(Fd(handle_), F_DUPFD_CLOEXEC, 0), reachedBy_);
}

std::string DirectoryHandle::Path() const {
    if (handle_ < 0) return std::string();
    // The kernel names an open file's path the same way it names the
    // working directory's for getcwd(3).
    const std::string link = "/proc/self/fd/" + std::to_string(Fd(handle_));
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size() || buffer[0] != '/') {
        // The system cannot tell: the path that reached the directory, when
        // it still leads there.
        return SameDirectory(reachedBy_, Fd(handle_)) ? reachedBy_ : std::string();
    }
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    // A removed directory is named with this suffix; getcwd(3) fails there.
    // A directory whose name really ends so is the one at its path.
    constexpr std::string_view kRemoved = " (deleted)";
    if (path.ends_with(kRemoved)) {
        struct stat held {};
        struct stat there {};
        if (::fstat(Fd(handle_), &held) != 0 || ::stat(path.c_str(), &there) != 0 ||
            held.st_dev != there.st_dev || held.st_ino != there.st_ino)
            return std::string();
    }
    return path;
}

// --- Names -----------------------------------------------------------------

std::optional<std::string> ResolveEntryName(const DirectoryHandle& directory,
                                            const std::string& name) {
    if (!directory.IsOpen() || !IsBareName(name)) return std::nullopt;
    struct stat info {};
    if (::fstatat(Fd(directory.NativeHandle()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        return name;
    DirHandle dir = OpenListing(Fd(directory.NativeHandle()));
    if (!dir) return std::nullopt;
    return FindIgnoringCase(dir.get(), name);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

PathParts SplitPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {{}, path};
    return {path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
}

void ForEachMessageEntry(const DirectoryHandle& directory,
                         const std::function<void(const std::string&, bool)>& visit) {
    DirHandle dir = OpenListing(Fd(directory.NativeHandle()));
    if (!dir) return;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) return;  // end of the listing, or an error: both end it
        const std::string name = entry->d_name;
        if (MatchesMessagePattern(name)) visit(name, entry->d_type == DT_REG);
    }
}

bool CanListEntries(const DirectoryHandle& directory) {
    return OpenListing(Fd(directory.NativeHandle())) != nullptr;
}

// --- Reading text ----------------------------------------------------------

TextReader::TextReader(const DirectoryHandle& directory, const std::string& name, LineEnds ends,
                       bool listedAsRegularFile)
    : ends_(ends) {
    struct stat info {};
    handle_ =
        OpenRegularForReading(EntryDirectory(directory, name), name, &info, listedAsRegularFile)
            .Release();
}

TextReader::~TextReader() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

std::size_t TextReader::ReadFromFile(char* data, std::size_t size) {
    return ReadSome(Fd(handle_), data, size);
}

WholeFile ReadWholeFile(const DirectoryHandle& directory, const std::string& name,
                        std::size_t maxBytes) {
    struct stat info {};
    FileDescriptor fd = OpenRegularForReading(EntryDirectory(directory, name), name, &info);
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    WholeFile file = ReadInChunks(expected, maxBytes, [&](char* data, std::size_t size) {
        return ReadSome(fd.Get(), data, size);
    });
    file.modified = info.st_mtime;
    return file;
}

FileReading::FileReading(const DirectoryHandle& directory, const std::string& name,
                         bool listedAsRegularFile) {
    struct stat info {};
    handle_ =
        OpenRegularForReading(EntryDirectory(directory, name), name, &info, listedAsRegularFile)
            .Release();
    if (!listedAsRegularFile) modified_ = info.st_mtime;
}

FileReading::~FileReading() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

std::size_t FileReading::Read(char* data, std::size_t size) {
    return ReadSome(Fd(handle_), data, size);
}

std::int64_t FileReading::Modified() {
    if (!modified_) {
        struct stat info {};
        if (::fstat(Fd(handle_), &info) != 0) ThrowIoErrorFromErrno(errno);
        modified_ = info.st_mtime;
    }
    return *modified_;
}

// --- Writing text ----------------------------------------------------------

namespace {

// The file that writing `name` of `directory` replaces, as the safe save finds
// it: the name resolved as `lookup` says and through any symbolic links, and
// the file there now, if any, opened for writing (without changing it) as
// writing it in place would, so that a file the user may not write is
// refused before anything else happens. Throws IoError.
struct OldFile {
    WritePlace target;
    FileDescriptor file;  // none when there is no file yet
    struct stat info {};
    bool link = false;  // the entry is a symbolic link, taken as it is
};

OldFile FindOldFile(const DirectoryHandle& directory, const std::string& name, NameLookup lookup) {
    const int dirFd = EntryDirectory(directory, name);
    const std::string found =
        lookup == NameLookup::Exact ? name : ResolveEntryName(directory, name).value_or(name);
    OldFile old{FinalTarget(dirFd, found), FileDescriptor(), {}};
    if (old.target.name.empty()) throw IoError(io_code::InvalidFilename);
    old.file.Reset(::openat(old.target.directory, old.target.name.c_str(),
                            O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (old.file.Get() >= 0) {
        if (::fstat(old.file.Get(), &old.info) != 0) ThrowIoErrorFromErrno(errno);
        if (!S_ISREG(old.info.st_mode)) throw IoError(io_code::AccessDenied);
    } else if (errno != ENOENT) {
        ThrowIoErrorFromErrno(errno);
    }
    return old;
}

// The entry `name` of `directory` itself, a symbolic link not followed: a
// link is a file that is there (`link`), a regular file is opened as
// FindOldFile opens it, anything else is refused. Throws IoError.
OldFile FindEntryItself(const DirectoryHandle& directory, const std::string& name) {
    const int dirFd = EntryDirectory(directory, name);
    OldFile old{WritePlace{FileDescriptor(), dirFd, name}, FileDescriptor(), {}};
    if (::fstatat(dirFd, name.c_str(), &old.info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) ThrowIoErrorFromErrno(errno);
        return old;
    }
    if (S_ISLNK(old.info.st_mode)) {
        old.link = true;
        return old;
    }
    if (!S_ISREG(old.info.st_mode)) throw IoError(io_code::AccessDenied);
    old.file.Reset(::openat(dirFd, name.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (old.file.Get() < 0) ThrowIoErrorFromErrno(errno);
    return old;
}

// Puts the finished temporary file `temp` of `tempDir` in place of `target`;
// with `replace` false never over a file that is there; with `flush` the
// rename is flushed to disk too. Returns 0 or an errno value; the temporary
// file is removed on failure.
int CommitTemporary(int tempDir, const std::string& temp, const WritePlace& target, bool replace,
                    bool flush) {
    int err = 0;
    if (replace) {
        if (::renameat(tempDir, temp.c_str(), target.directory, target.name.c_str()) != 0)
            err = errno;
    } else if (::renameat2(tempDir, temp.c_str(), target.directory, target.name.c_str(),
                           RENAME_NOREPLACE) != 0) {
        err = errno;
    }
    if (err != 0) {
        ::unlinkat(tempDir, temp.c_str(), 0);
        return err;
    }
    if (!flush) return 0;
    // Make the rename itself durable; a failure here loses nothing.
    const FileDescriptor dirForSync(
        ::openat(target.directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirForSync.Get() >= 0) (void)::fsync(dirForSync.Get());
    return 0;
}

}  // namespace

void WriteFileSafely(const DirectoryHandle& directory, const std::string& name,
                     const std::string& content, NameLookup lookup) {
    OldFile old = FindOldFile(directory, name, lookup);
    const WritePlace& target = old.target;
    const bool hadOld = old.file.Get() >= 0;

    // A fresh file beside the target, so the rename stays on one file system.
    std::string temp;
    int err = 0;
    FileDescriptor fd = CreateTemporaryBeside(target.directory, target.name, temp, err);
    if (fd.Get() < 0) {
        // A directory the user may not write can still hold a file the user
        // may: that file is written where it is.
        if (hadOld && (err == EACCES || err == EPERM))
            return RewriteInPlace(std::move(old.file), content);
        ThrowIoErrorFromErrno(err);
    }
    old.file.Reset();

    if (hadOld) err = KeepOwnerAndMode(fd.Get(), old.info);
    if (err == 0) err = WriteAll(fd.Get(), content);
    if (err == 0 && ::fsync(fd.Get()) != 0) err = errno;
    if (err == 0 && ::close(fd.Release()) != 0) err = errno;
    if (err != 0) {
        fd.Reset();
        ::unlinkat(target.directory, temp.c_str(), 0);
        ThrowIoErrorFromErrno(err);
    }
    err = CommitTemporary(target.directory, temp, target, true, true);
    if (err != 0) ThrowIoErrorFromErrno(err);
}

// --- Writing a file in pieces ----------------------------------------------

struct FileReplacement::State {
    WritePlace target;
    int tempDir = -1;
    std::string temp;  // empty once nothing is left to remove
    FileDescriptor file;
    std::string pending;  // appended, not yet written
    bool flush = true;
    bool replace = true;
    InterruptUndo undo;  // removes the temporary file on a signal
};

FileReplacement::FileReplacement(const DirectoryHandle& directory, const std::string& name,
                                 const Options& options)
    : state_(new State()) {
    // A name known to be free is not looked up: the rename alone refuses
    // what came meanwhile.
    OldFile old = options.existing == ExistingFile::RefuseAtCommit
                      ? OldFile{WritePlace{FileDescriptor(), EntryDirectory(directory, name), name},
                                FileDescriptor(),
                                {}}
                  : options.throughLinks ? FindOldFile(directory, name, options.lookup)
                                         : FindEntryItself(directory, name);
    const bool hadOld = old.file.Get() >= 0 || old.link;
    if (hadOld && options.existing == ExistingFile::Refuse) throw IoError(io_code::FileExists);
    old.file.Reset();
    state_->target = std::move(old.target);
    state_->flush = options.flush;
    state_->replace = options.existing == ExistingFile::Replace;
    state_->tempDir =
        options.staging != nullptr ? Fd(options.staging->NativeHandle()) : state_->target.directory;
    if (state_->tempDir < 0) throw IoError(io_code::FileNotFound);
    int err = 0;
    state_->file = CreateTemporaryBeside(state_->tempDir, state_->target.name, state_->temp, err,
                                         &state_->undo, options.processId);
    if (state_->file.Get() < 0) {
        state_->temp.clear();
        ThrowIoErrorFromErrno(err);
    }
    if (hadOld && !old.link) err = KeepOwnerAndMode(state_->file.Get(), old.info);
    if (err != 0) {
        Abandon();
        ThrowIoErrorFromErrno(err);
    }
}

void FileReplacement::DeleteState::operator()(State* state) const noexcept { delete state; }

void FileReplacement::Abandon() noexcept {
    if (!state_ || state_->temp.empty()) return;
    state_->file.Reset();
    ::unlinkat(state_->tempDir, state_->temp.c_str(), 0);
    state_->temp.clear();
    state_->undo.Forget();
}

void FileReplacement::Append(std::string_view bytes) {
    if (!state_ || state_->file.Get() < 0) throw IoError(io_code::AccessDenied);
    state_->pending.append(bytes);
    if (state_->pending.size() < 64 * 1024) return;
    if (const int err = WriteAll(state_->file.Get(), state_->pending); err != 0) {
        Abandon();
        ThrowIoErrorFromErrno(err);
    }
    state_->pending.clear();
}

void FileReplacement::Close() {
    if (!state_ || state_->temp.empty()) throw IoError(io_code::AccessDenied);
    if (state_->file.Get() < 0) return;
    int err = WriteAll(state_->file.Get(), state_->pending);
    state_->pending = std::string();
    if (err == 0 && state_->flush && ::fsync(state_->file.Get()) != 0) err = errno;
    if (err == 0 && ::close(state_->file.Release()) != 0) err = errno;
    if (err != 0) {
        Abandon();
        ThrowIoErrorFromErrno(err);
    }
}

void FileReplacement::Commit() {
    Close();
    const int err = CommitTemporary(state_->tempDir, state_->temp, state_->target, state_->replace,
                                    state_->flush);
    state_->temp.clear();
    state_->undo.Forget();
    if (err != 0) ThrowIoErrorFromErrno(err);
}

// --- Deleting --------------------------------------------------------------

void RemoveFileEntry(const DirectoryHandle& directory, const std::string& name) {
    if (!directory.IsOpen() || !IsBareName(name)) throw IoError(io_code::FileNotFound);
    const int dirFd = Fd(directory.NativeHandle());
    const auto actual = ResolveEntryName(directory, name);
    if (!actual) throw IoError(io_code::FileNotFound);
    struct stat info {};
    if (::fstatat(dirFd, actual->c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        ThrowIoErrorFromErrno(errno);
    if (S_ISLNK(info.st_mode)) {
        // The link itself goes. One that leads to a directory or a special
        // file stands for that entry and is refused like it; one whose
        // target is gone, or cannot be looked at, is only a link.
        struct stat target {};
        if (::fstatat(dirFd, actual->c_str(), &target, 0) == 0 && !S_ISREG(target.st_mode))
            throw IoError(io_code::AccessDenied);
    } else if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Anything but a regular file is refused, and so is a read-only
        // one. A file that grants nobody write permission is a read-only file
        // (Wine, which the game runs under, shows it to Windows programs
        // with the read-only attribute). It is kept whoever asks: root,
        // whom the system would let remove it, too.
        throw IoError(io_code::AccessDenied);
    }
    if (::unlinkat(dirFd, actual->c_str(), 0) != 0) ThrowIoErrorFromErrno(errno);
}

}  // namespace korvel
