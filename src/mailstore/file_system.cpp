#include "file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "errors.h"

namespace korvel {

namespace {

constexpr std::size_t kFirstReadSize = 512;
constexpr std::size_t kWriteChunk = 4096;
constexpr char kEndOfText = 0x1A;

// Closes a file descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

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

// A path holding a NUL byte would silently name a shorter path.
bool HasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           !HasNul(name);
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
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

std::string DirectoryOrDot(const std::string& directory) {
    return directory.empty() ? std::string(".") : directory;
}

// Opens an existing file for reading without ever blocking and makes sure it
// is a regular file. `listedAsRegularFile` (see TextReader) trusts a listing
// that has just said so: `info` is then left as it was, unless a link has
// taken the file's place and gets the full check.
FileDescriptor OpenRegularForReading(const std::string& path, struct stat* info,
                                     bool listedAsRegularFile = false) {
    if (HasNul(path)) throw IoError(io_code::InvalidFilename);
    if (listedAsRegularFile) {
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (fd.Get() >= 0) return FileDescriptor(fd.Release());
        if (errno != ELOOP) ThrowIoErrorFromErrno(errno);
    }
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) ThrowIoErrorFromErrno(errno);
    if (::fstat(fd.Get(), info) != 0) ThrowIoErrorFromErrno(errno);
    if (!S_ISREG(info->st_mode)) throw IoError(io_code::AccessDenied);
    return FileDescriptor(fd.Release());
}

// Reads up to `size` bytes, retrying on interruption. Throws IoError.
std::size_t ReadSome(int fd, char* data, std::size_t size) {
    while (true) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) ThrowIoErrorFromErrno(errno);
    }
}

WriteFaultHook& FaultHook() {
    static WriteFaultHook hook;
    return hook;
}

// Writes all of `content`, in chunks, consulting the test hook before each
// write. Returns 0 or the errno value of the failure.
int WriteAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const std::size_t chunk = std::min(kWriteChunk, content.size() - done);
        if (FaultHook()) {
            if (const int err = FaultHook()(chunk); err != 0) return err;
        }
        const ssize_t n = ::write(fd, content.data() + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Splits a path into its directory (empty: the working directory) and its
// last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    if (slash == 0) return {std::string("/"), path.substr(1)};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// --- Working directory -----------------------------------------------------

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

void ChangeDirectory(const std::string& path) {
    if (path.empty() || HasNul(path)) return;
    (void)::chdir(path.c_str());
}

// --- Names -----------------------------------------------------------------

std::optional<std::string> ResolveEntryName(const std::string& directory, const std::string& name) {
    if (!IsBareName(name) || HasNul(directory)) return std::nullopt;
    struct stat info {};
    if (::lstat(JoinPath(directory, name).c_str(), &info) == 0) return name;
    DirHandle dir(::opendir(DirectoryOrDot(directory).c_str()));
    if (!dir) return std::nullopt;
    return FindIgnoringCase(dir.get(), name);
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (directory.back() == '/') return directory + name;
    return directory + '/' + name;
}

bool MatchesMessagePattern(const std::string& name) {
    static constexpr char kSuffix[] = ".msg";
    constexpr std::size_t kLen = sizeof(kSuffix) - 1;
    if (name.size() < kLen) return false;
    for (std::size_t i = 0; i < kLen; ++i) {
        if (AsciiLower(name[name.size() - kLen + i]) != kSuffix[i]) return false;
    }
    return true;
}

void ForEachMessageEntry(const std::string& directory,
                         const std::function<void(const std::string&)>& visit) {
    ForEachMessageEntry(directory, [&visit](const std::string& name, bool) { visit(name); });
}

void ForEachMessageEntry(const std::string& directory,
                         const std::function<void(const std::string&, bool)>& visit) {
    if (HasNul(directory)) return;
    DirHandle dir(::opendir(DirectoryOrDot(directory).c_str()));
    if (!dir) return;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) return;  // end of the listing, or an error: both end it
        const std::string name = entry->d_name;
        if (MatchesMessagePattern(name)) visit(name, entry->d_type == DT_REG);
    }
}

// --- Reading text ----------------------------------------------------------

TextReader::TextReader(const std::string& path, bool listedAsRegularFile) {
    struct stat info {};
    fd_ = OpenRegularForReading(path, &info, listedAsRegularFile).Release();
}

TextReader::~TextReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool TextReader::Fill() {
    if (ended_) return false;
    // The first read is small: callers mostly want a few short lines from
    // the start of the file.
    const std::size_t want = filled_ ? buffer_.size() : kFirstReadSize;
    filled_ = true;
    pos_ = 0;
    end_ = ReadSome(fd_, buffer_.data(), want);
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

std::string TextReader::ReadLine(std::size_t keep) {
    std::string line;
    ReadLineInto(line, keep);
    return line;
}

void TextReader::ReadLineInto(std::string& line, std::size_t keep) {
    line.clear();
    while (true) {
        if (pos_ == end_ && !Fill()) return;
        const char* begin = buffer_.data() + pos_;
        const char* stop = buffer_.data() + end_;
        const char* p = begin;
        while (p != stop && *p != '\r' && *p != kEndOfText) ++p;
        const std::size_t length = static_cast<std::size_t>(p - begin);
        if (line.size() < keep) line.append(begin, std::min(length, keep - line.size()));
        pos_ += length;
        if (p == stop) continue;
        if (*p == kEndOfText) {
            // Nothing after this byte is readable text.
            ended_ = true;
            pos_ = end_ = 0;
            return;
        }
        ++pos_;  // the CR
        if (pos_ == end_ && !Fill()) return;
        if (buffer_[pos_] == '\n') ++pos_;
        return;
    }
}

WholeFile ReadWholeFile(const std::string& path, std::size_t maxBytes) {
    struct stat info {};
    FileDescriptor fd = OpenRegularForReading(path, &info);
    WholeFile result;
    const auto expected = static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 0);
    result.bytes.reserve(std::min(expected, maxBytes) + 1);
    std::vector<char> chunk(64 * 1024);
    while (true) {
        const std::size_t n = ReadSome(fd.Get(), chunk.data(), chunk.size());
        if (n == 0) return result;
        const std::size_t room = maxBytes - result.bytes.size();
        if (n > room) {
            result.bytes.append(chunk.data(), room);
            result.tooLarge = true;
            return result;
        }
        result.bytes.append(chunk.data(), n);
    }
}

// --- Writing text ----------------------------------------------------------

void SetWriteFaultHookForTesting(WriteFaultHook hook) { FaultHook() = std::move(hook); }

void WriteFileAtomically(const std::string& path, const std::string& content) {
    if (HasNul(path)) throw IoError(io_code::InvalidFilename);
    auto [directory, base] = SplitPath(path);
    if (base.empty() || base == "." || base == "..") throw IoError(io_code::InvalidFilename);

    // Replace the file that the name resolves to, whatever its letter case.
    if (const auto existing = ResolveEntryName(directory, base)) base = *existing;
    const std::string target = JoinPath(directory, base);

    struct stat old {};
    const bool hadOld = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    // A fresh name beside the target, so the rename stays on one file system.
    static std::atomic<unsigned> counter{0};
    std::string temp;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 100 && fd.Get() < 0; ++attempt) {
        temp = JoinPath(directory, "." + base + ".tmp" + std::to_string(::getpid()) + "-" +
                                       std::to_string(counter++));
        fd.Reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0 && errno != EEXIST) ThrowIoErrorFromErrno(errno);
    }
    if (fd.Get() < 0) ThrowIoErrorFromErrno(EEXIST);

    int err = 0;
    if (hadOld && ::fchmod(fd.Get(), old.st_mode & 07777) != 0) err = errno;
    if (err == 0) err = WriteAll(fd.Get(), content);
    if (err == 0 && ::fsync(fd.Get()) != 0) err = errno;
    if (err == 0 && ::close(fd.Release()) != 0) err = errno;
    if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        fd.Reset();
        ::unlink(temp.c_str());
        ThrowIoErrorFromErrno(err);
    }

    // Make the rename itself durable; a failure here loses nothing.
    FileDescriptor dirFd(
        ::open(DirectoryOrDot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0) (void)::fsync(dirFd.Get());
}

// --- Deleting --------------------------------------------------------------

bool DeleteRegularFile(const std::string& directory, const std::string& name) {
    if (!IsBareName(name) || HasNul(directory)) return false;
    FileDescriptor dirFd(
        ::open(DirectoryOrDot(directory).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() < 0) return false;

    std::string actual = name;
    struct stat info {};
    if (::fstatat(dirFd.Get(), actual.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        // Not there under this exact name: look for it ignoring case. The
        // listing gets its own descriptor, which closedir releases.
        const int listFd = ::dup(dirFd.Get());
        if (listFd < 0) return false;
        DIR* raw = ::fdopendir(listFd);
        if (raw == nullptr) {
            ::close(listFd);
            return false;
        }
        DirHandle dir(raw);
        ::rewinddir(dir.get());
        const auto found = FindIgnoringCase(dir.get(), name);
        if (!found) return false;
        actual = *found;
        if (::fstatat(dirFd.Get(), actual.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    }
    if (!S_ISREG(info.st_mode)) return false;
    return ::unlinkat(dirFd.Get(), actual.c_str(), 0) == 0;
}

}  // namespace korvel
