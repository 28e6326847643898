/*
 * Gives an mbox its POSIX side: a locked, open file with reads by offset, writes at its end,
 * truncation and an undo journal. The constructor opens or creates the file, takes the fcntl lock,
 * finds the folder the file really is in and makes the dot-lock there; the dot-lock and journal
 * are then reached through that folder's descriptor. MailboxAppend relies on the order of calls:
 * ReadJournal on opening, WriteJournal before the first WriteAtEnd, and Sync before RemoveJournal.
 * System call failures mostly surface as IoError made from errno.
 */
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "errors_posix.h"
#include "mailbox_file.h"
#include "mailbox_file_system.h"

namespace korvel {

namespace {

// A dot-lock this old is taken as left behind (procmail's default).
constexpr std::time_t kStaleLockSeconds = 1024;

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

// A slash or ".." would lead the openat calls out of the directory, and c_str() would end at an
// embedded NUL, so another name than the one checked would be used.
bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Swapping hands the old descriptor to `other`, which closes it when it is destroyed.
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// write(2) may take fewer bytes than asked, so the loop goes on with the rest. When it throws,
// some bytes may already be in the file; MailboxAppend cuts them off again.
void WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowIoErrorFromErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The folder that really holds the open file `fd` and the file's name
// there (links resolved), from the kernel's name of it; none when the
// system cannot tell.
bool RealPlace(int fd, std::string& folder, std::string& name) {
    std::vector<char> buffer(PATH_MAX);
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    // readlink(2) cuts a long path without telling and adds no NUL, so a full buffer counts as a
    // failure.
    if (n <= 1 || static_cast<std::size_t>(n) >= buffer.size() || buffer[0] != '/') return false;
    const std::string path(buffer.data(), static_cast<std::size_t>(n));
    if (path.ends_with(" (deleted)")) return false;
    const std::size_t slash = path.rfind('/');
    // "/var/mail/inbox" gives "/var/mail" and "inbox"; for "/inbox" the slash is at 0 and the
    // folder is "/".
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
    return !name.empty();
}

// True when the dot-lock `lock` of `dirFd` was left behind: the process it
// names is gone, or it is older than kStaleLockSeconds.
bool LockLeftBehind(int dirFd, const std::string& lock) {
    struct stat info {};
    // A lock that vanished since the caller failed to create it counts as left behind, so the
    // caller tries again.
    if (::fstatat(dirFd, lock.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    if (!S_ISREG(info.st_mode)) return false;
    const Descriptor fd(::openat(dirFd, lock.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() >= 0) {
        char text[32] = {};
        const ssize_t n = ::read(fd.Get(), text, sizeof text - 1);
        long pid = 0;
        ssize_t i = 0;
        // The bound stops overflow: the last step starts from at most 99,999,999 and ends at
        // 999,999,999 at most.
        for (; i < n && text[i] >= '0' && text[i] <= '9' && pid < 100'000'000; ++i)
            pid = pid * 10 + (text[i] - '0');
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means it is
        // gone; EPERM means it runs under another user. The number must be the whole text or end
        // at a line feed.
        if (i > 0 && pid > 0 && (i == n || text[i] == '\n') &&
            ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            return true;
    }
    // Reached also when the process is alive or the file names none: age alone then decides, and
    // exactly 1024 seconds is not yet too old.
    return std::time(nullptr) - info.st_mtime > kStaleLockSeconds;
}

}  // namespace

struct MailboxHandle::State {
    Descriptor file;
    Descriptor folder;  // where the file really is: its dot-lock and journal
    std::string name;   // its name there
    std::string lock;
    std::string journal;
    // Set only once this handle has created the dot-lock itself, so the destructor does not remove
    // another program's.
    bool locked = false;
    InterruptUndo lockUndo;
};

MailboxHandle::MailboxHandle(const DirectoryHandle& directory, const std::string& name)
    : state_(std::make_unique<State>()) {
    if (!directory.IsOpen()) throw IoError(io_code::FileNotFound);
    if (!IsBareName(name)) throw IoError(io_code::InvalidFilename);
    const int dirFd = Fd(directory.NativeHandle());
    // The file the user named, links followed; a new one only where nothing
    // is, never at the end of a link.
    Descriptor file(::openat(dirFd, name.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    // A link that leads nowhere also gives ENOENT here; O_EXCL then fails on the link itself, so
    // nothing is made at its target.
    if (file.Get() < 0 && errno == ENOENT)
        file = Descriptor(::openat(dirFd, name.c_str(),
                                   O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) ThrowIoErrorFromErrno(errno == ELOOP ? EACCES : errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) ThrowIoErrorFromErrno(errno);
    if (!S_ISREG(info.st_mode)) throw IoError(io_code::AccessDenied);
    // Back to blocking reads and writes of a regular file.
    ::fcntl(file.Get(), F_SETFL, ::fcntl(file.Get(), F_GETFL) & ~O_NONBLOCK);

    // The zeroed start and length cover the file to its end however far it grows. Such a lock
    // belongs to the process: closing any other descriptor of the same file in this process would
    // drop it.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(file.Get(), F_SETLK, &whole) != 0) {
        if (errno == EACCES || errno == EAGAIN) throw MailboxLocked();
        ThrowIoErrorFromErrno(errno);
    }

    std::string folder;
    std::string real = name;
    if (RealPlace(file.Get(), folder, real))
        state_->folder = Descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Without a real place, the lock and journal go into the directory as given. `real` is reset
    // because RealPlace may have filled it before the folder failed to open.
    if (state_->folder.Get() < 0) {
        real = name;
        state_->folder = Descriptor(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    }
    if (state_->folder.Get() < 0) ThrowIoErrorFromErrno(errno);
    state_->file = std::move(file);
    state_->name = real;
    state_->lock = real + ".lock";
    state_->journal = "." + real + ".korvel-undo";

    const int place = state_->folder.Get();
    // The second try follows the removal of a stale lock; a lock found then is another program's.
    for (int attempt = 0; attempt < 2 && !state_->locked; ++attempt) {
        const Descriptor lock(::openat(place, state_->lock.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (lock.Get() >= 0) {
            state_->locked = true;
            state_->lockUndo = InterruptUndo::RemoveEntry(place, state_->lock);
            // LockLeftBehind in another run reads this number.
            const std::string pid = std::to_string(::getpid()) + "\n";
            (void)::write(lock.Get(), pid.data(), pid.size());
            break;
        }
        if (errno != EEXIST) ThrowIoErrorFromErrno(errno);
        if (attempt > 0 || !LockLeftBehind(place, state_->lock)) throw MailboxLocked();
        ::unlinkat(place, state_->lock.c_str(), 0);
    }
}

// The dot-lock goes first, while the folder is still open and the fcntl lock still held.
MailboxHandle::~MailboxHandle() {
    if (state_->locked) ::unlinkat(state_->folder.Get(), state_->lock.c_str(), 0);
    state_->lockUndo.Forget();
    // The fcntl lock goes with the descriptor.
}

std::uint64_t MailboxHandle::Size() {
    struct stat info {};
    if (::fstat(state_->file.Get(), &info) != 0) ThrowIoErrorFromErrno(errno);
    return static_cast<std::uint64_t>(info.st_size);
}

// Returns 0 at the end of the file, and may return less than `size` before it.
std::size_t MailboxHandle::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
    while (true) {
        const ssize_t n = ::pread(state_->file.Get(), data, size, static_cast<off_t>(offset));
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIoErrorFromErrno(errno);
    }
}

void MailboxHandle::WriteAtEnd(std::string_view bytes) {
    // Truncating does not move the file offset, so without the seek a write after CutTo could
    // leave a gap.
    if (::lseek(state_->file.Get(), 0, SEEK_END) < 0) ThrowIoErrorFromErrno(errno);
    WriteAll(state_->file.Get(), bytes);
}

void MailboxHandle::CutTo(std::uint64_t size) {
    if (::ftruncate(state_->file.Get(), static_cast<off_t>(size)) != 0)
        ThrowIoErrorFromErrno(errno);
}

void MailboxHandle::Sync() {
    if (::fsync(state_->file.Get()) != 0) ThrowIoErrorFromErrno(errno);
}

InterruptUndo MailboxHandle::CutBackOnInterrupt(std::uint64_t size) {
    return InterruptUndo::CutBack(state_->file.Get(), size);
}

std::optional<std::string> MailboxHandle::ReadJournal() {
    const Descriptor fd(::openat(state_->folder.Get(), state_->journal.c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) return std::nullopt;
        ThrowIoErrorFromErrno(errno);
    }
    // The longest journal is 42 bytes: 21 of fixed text, 20 digits and a line feed. An empty
    // journal gives an empty string, not nullopt, so the caller still removes it.
    char text[64] = {};
    const ssize_t n = ::read(fd.Get(), text, sizeof text);
    if (n < 0) ThrowIoErrorFromErrno(errno);
    return std::string(text, static_cast<std::size_t>(n));
}

void MailboxHandle::WriteJournal(std::uint64_t size) {
    const int place = state_->folder.Get();
    ::unlinkat(place, state_->journal.c_str(), 0);
    const Descriptor fd(::openat(place, state_->journal.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.Get() < 0) ThrowIoErrorFromErrno(errno);
    try {
        WriteAll(fd.Get(), JournalText(size));
        // Syncing the file stores its text, syncing the folder its name. Both must be on disk
        // before the mbox grows, or a power loss could leave a torn tail with no journal.
        if (::fsync(fd.Get()) != 0 || ::fsync(place) != 0) ThrowIoErrorFromErrno(errno);
    } catch (const IoError&) {
        ::unlinkat(place, state_->journal.c_str(), 0);
        throw;
    }
}

void MailboxHandle::RemoveJournal() {
    const int place = state_->folder.Get();
    if (::unlinkat(place, state_->journal.c_str(), 0) != 0 && errno != ENOENT)
        ThrowIoErrorFromErrno(errno);
    // The journal must not come back after the disk lost power.
    (void)::fsync(place);
}

// --- Entries ---------------------------------------------------------------

void ForEachEntryName(const DirectoryHandle& directory,
                      const std::function<void(const std::string&)>& visit) {
    if (!directory.IsOpen()) throw IoError(io_code::FileNotFound);
    // A fresh descriptor is opened because closedir closes it and a duplicate would share its
    // reading position with `directory`.
    const int fd = ::openat(Fd(directory.NativeHandle()), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) ThrowIoErrorFromErrno(errno);
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        // close may overwrite errno, so it is kept first.
        const int err = errno;
        ::close(fd);
        ThrowIoErrorFromErrno(err);
    }
    // Closes the listing also when `visit` throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> held(dir, &::closedir);
    while (true) {
        // readdir returns null both at the end and on an error; only errno tells them apart, and
        // `visit` may have changed it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) ThrowIoErrorFromErrno(errno);
            return;
        }
        const std::string name = entry->d_name;
        if (name != "." && name != "..") visit(name);
    }
}

// Unlike ForEachEntryName, a directory that is not open gives false here instead of an exception.
bool EntryExists(const DirectoryHandle& directory, const std::string& name) {
    if (!directory.IsOpen() || !IsBareName(name)) return false;
    struct stat info {};
    return ::fstatat(Fd(directory.NativeHandle()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace korvel
