#include "file_system.h"

// The file layer on Windows. Names are UTF-8 in the program and UTF-16 at
// the system's wide calls. Directories are held by handle, and entries are
// opened relative to that handle (NtCreateFile with a root directory), so a
// held directory stays the one that was opened whatever happens to its path.

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "errors_windows.h"
#include "whole_file_read.h"
#include "wide_text.h"

namespace korvel {

namespace {

constexpr DWORD kWriteChunk = 64 * 1024;
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A directory held open is shared with readers and writers, not with
// deleting: as with a program's current directory, it cannot be removed or
// renamed while it is held, so it stays where its path says.
constexpr ULONG kShareHeldDirectory = FILE_SHARE_READ | FILE_SHARE_WRITE;
// NtCreateFile's dispositions.
constexpr ULONG kOpenExisting = 1;  // FILE_OPEN
constexpr NTSTATUS kFileIsADirectory = static_cast<NTSTATUS>(0xC00000BAL);

HANDLE AsHandle(std::intptr_t native) { return reinterpret_cast<HANDLE>(native); }

std::intptr_t AsNative(HANDLE handle) {
    return handle == nullptr || handle == INVALID_HANDLE_VALUE
               ? DirectoryHandle::kNoHandle
               : reinterpret_cast<std::intptr_t>(handle);
}

// Closes a handle when it goes out of scope.
class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE)
        : handle_(handle == nullptr ? INVALID_HANDLE_VALUE : handle) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : handle_(other.Release()) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_;
};

// The outcome of an NtCreateFile: the handle, or the status and the Windows
// error code it stands for.
struct Opened {
    Handle handle;
    NTSTATUS status = 0;
    DWORD error = ERROR_SUCCESS;
};

// Opens `name` (a path relative to `root`; empty for `root` itself) the way
// CreateFileW would open it, letter case ignored.
Opened OpenRelative(HANDLE root, std::wstring_view name, ACCESS_MASK access, ULONG share,
                    ULONG disposition, ULONG options, ULONG attributes = 0) {
    Opened result;
    if (name.size() * sizeof(wchar_t) > 0xFFFE) {
        result.error = ERROR_FILENAME_EXCED_RANGE;
        return result;
    }
    UNICODE_STRING unicodeName;
    unicodeName.Buffer = const_cast<wchar_t*>(name.data());
    unicodeName.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    unicodeName.MaximumLength = unicodeName.Length;
    OBJECT_ATTRIBUTES object;
    InitializeObjectAttributes(&object, &unicodeName, OBJ_CASE_INSENSITIVE, root, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    result.status =
        ::NtCreateFile(&handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                       disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (result.status < 0) {
        result.error = ::RtlNtStatusToDosError(result.status);
        return result;
    }
    result.handle = Handle(handle);
    return result;
}

// The file attributes of an open file; INVALID_FILE_ATTRIBUTES when the
// system cannot tell.
DWORD AttributesOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) return INVALID_FILE_ATTRIBUTES;
    return info.dwFileAttributes;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A bare entry name that Windows allows: no separator, none of the
// characters it forbids in names, no control character, not "." or "..".
bool IsBareName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) return false;
    }
    return true;
}

// An absolute path: a drive letter, a colon and a separator, or a UNC path
// (two separators, "\\server\share\...", also "\\?\..." and "\\.\...").
bool IsAbsolute(const std::string& path) {
    if (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]))
        return true;
    return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// The absolute path `path` as the system's calls take it whatever its
// length: "." and ".." folded and "/" turned into "\" as Windows does before
// it looks at the disk, then given the "\\?\" form. nullopt for text that
// names no path.
std::optional<std::wstring> SystemPath(const std::string& path) {
    const auto wide = WideFromUtf8(path);
    if (!wide || wide->find(L'\0') != std::wstring::npos) return std::nullopt;
    if (wide->starts_with(L"\\\\?\\")) return wide;
    std::wstring full(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()),
                                           full.data(), nullptr);
        if (n == 0) return std::nullopt;
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    if (full.starts_with(L"\\\\.\\")) return full;  // a device
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

// The path the system gives for an open file, in the form the user knows:
// "C:\MERIDIAN\MAIL", "\\server\share\mail". Empty when it cannot tell.
std::wstring FinalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    while (true) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0) return std::wstring();
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(n);
    }
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
}

// The system's form ("\\?\") of a path FinalPath gave.
std::wstring LongForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// True when the two open files are the same file.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// Opens the directory at the system path `path`, for listing where allowed,
// otherwise only for reaching the files in it.
Handle OpenDirectoryAt(const std::wstring& path) {
    for (const DWORD access : {DWORD{FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES},
                               DWORD{FILE_TRAVERSE | FILE_READ_ATTRIBUTES}}) {
        Handle handle(::CreateFileW(path.c_str(), access | SYNCHRONIZE, kShareHeldDirectory,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (handle.IsOpen()) {
            const DWORD attributes = AttributesOf(handle.Get());
            if (attributes == INVALID_FILE_ATTRIBUTES ||
                (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                return Handle();
            return handle;
        }
        if (::GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    return Handle();
}

// The same for a directory `name` relative to `root` (empty: `root` itself).
Handle OpenDirectoryRelative(HANDLE root, const std::wstring& name) {
    for (const ACCESS_MASK access :
         {ACCESS_MASK{FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES},
          ACCESS_MASK{FILE_TRAVERSE | FILE_READ_ATTRIBUTES}}) {
        Opened opened = OpenRelative(root, name, access, kShareHeldDirectory, kOpenExisting,
                                     FILE_DIRECTORY_FILE);
        if (opened.handle.IsOpen()) return std::move(opened.handle);
        if (opened.error != ERROR_ACCESS_DENIED) break;
    }
    return Handle();
}

// Calls `visit` with the name and attributes of every entry of the
// directory `directory`, "." and ".." left out, until it returns false. The
// listing has a handle of its own, so it never disturbs another one. A
// directory that cannot be listed, or a listing that fails part-way, ends it.
template <typename Visit>
void ListDirectory(HANDLE directory, Visit&& visit) {
    if (directory == INVALID_HANDLE_VALUE) return;
    const Opened listing = OpenRelative(directory, L"", FILE_LIST_DIRECTORY, kShareAll,
                                        kOpenExisting, FILE_DIRECTORY_FILE);
    if (!listing.handle.IsOpen()) return;
    std::vector<std::uint64_t> buffer(64 * 1024 / sizeof(std::uint64_t));
    const DWORD size = static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t));
    while (::GetFileInformationByHandleEx(listing.handle.Get(), FileIdBothDirectoryInfo,
                                          buffer.data(), size)) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
        while (true) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(bytes);
            const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                if (!visit(name, entry->FileAttributes)) return;
            }
            if (entry->NextEntryOffset == 0) break;
            bytes += entry->NextEntryOffset;
        }
    }
}

// The directory handle and the UTF-16 name to open the entry `name` of
// `directory` with. Only a bare name inside an open directory is ever
// opened.
std::pair<HANDLE, std::wstring> EntryPlace(const DirectoryHandle& directory,
                                           const std::string& name) {
    if (!directory.IsOpen()) throw IoError(io_code::FileNotFound);
    if (!IsBareName(name)) throw IoError(io_code::InvalidFilename);
    auto wide = WideFromUtf8(name);
    if (!wide) throw IoError(io_code::InvalidFilename);
    return {AsHandle(directory.NativeHandle()), std::move(*wide)};
}

// Opens an existing regular file for reading, sharing it with every other
// reader and writer: `name` relative to `directory`. A directory and a
// device are refused with "File access denied"; a file another program
// holds open without sharing it gives the sharing violation. Throws IoError.
//
// The scan opens every message this way, so it asks the system no more than
// it must: the open itself refuses a directory (FILE_NON_DIRECTORY_FILE,
// also one reached through a link), and the file's device type (what
// GetFileType asks) tells a file on a disk from a device or a pipe. Windows
// answers the device type from the device object, without a request to the
// file system, and Wine from the file's descriptor, which the first read
// needs anyway. The file's attributes are not asked for: the full file
// information (GetFileInformationByHandle) includes the volume's serial
// number, which costs Wine a round trip to its mount manager for every file.
Handle OpenRegularForReading(HANDLE directory, const std::wstring& name) {
    Opened opened = OpenRelative(directory, name, FILE_READ_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                                 kOpenExisting, FILE_NON_DIRECTORY_FILE);
    if (opened.status == kFileIsADirectory) throw IoError(io_code::AccessDenied);
    if (!opened.handle.IsOpen()) ThrowIoErrorFromWindowsError(opened.error);
    if (::GetFileType(opened.handle.Get()) != FILE_TYPE_DISK) throw IoError(io_code::AccessDenied);
    return std::move(opened.handle);
}

// Reads up to `size` bytes. Throws IoError.
std::size_t ReadSome(HANDLE file, char* data, std::size_t size) {
    DWORD n = 0;
    if (!::ReadFile(file, data, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30)), &n,
                    nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
        ThrowIoErrorFromWindowsError(error);
    }
    return n;
}

// Writes all of `content`, in chunks. Returns ERROR_SUCCESS or the error.
DWORD WriteAll(HANDLE file, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(kWriteChunk, content.size() - done));
        DWORD n = 0;
        if (!::WriteFile(file, content.data() + done, chunk, &n, nullptr)) return ::GetLastError();
        if (n == 0) return ERROR_WRITE_FAULT;
        done += n;
    }
    return ERROR_SUCCESS;
}

// Rewrites the file open for writing as `file` with `content`. Throws
// IoError.
void RewriteInPlace(const Handle& file, const std::string& content) {
    DWORD error = ERROR_SUCCESS;
    if (::SetFilePointerEx(file.Get(), LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0)
        error = ::GetLastError();
    if (error == ERROR_SUCCESS) error = WriteAll(file.Get(), content);
    if (error == ERROR_SUCCESS && !::SetEndOfFile(file.Get())) error = ::GetLastError();
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(file.Get())) error = ::GetLastError();
    if (error != ERROR_SUCCESS) ThrowIoErrorFromWindowsError(error);
}

// Creates a fresh file beside `target` (a system path) for its new content,
// with `attributes`. A name that is taken (by another writer, or left by one
// that died) is passed over for the next. Returns the handle and its path,
// or no handle with `error` set.
std::pair<Handle, std::wstring> CreateTemporaryBeside(const std::wstring& target, DWORD attributes,
                                                      DWORD& error) {
    const auto slash = target.find_last_of(L'\\');
    const std::wstring directory = target.substr(0, slash + 1);
    const std::wstring base = target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring temp = directory + L"." + base + L".tmp" +
                            std::to_wstring(::GetCurrentProcessId()) + L"-" +
                            std::to_wstring(attempt);
        Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  attributes, nullptr));
        if (file.IsOpen()) return {std::move(file), std::move(temp)};
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return {Handle(), std::wstring()};
}

}  // namespace

// --- Start-up ----------------------------------------------------------------

std::string CurrentDirectory() {
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
        if (n == 0) return std::string();
        if (n < buffer.size()) {
            buffer.resize(n);
            return Utf8FromWide(buffer);
        }
        buffer.resize(n);
    }
}

// --- Open directories --------------------------------------------------------

DirectoryHandle::~DirectoryHandle() {
    if (IsOpen()) ::CloseHandle(AsHandle(handle_));
}

DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) ::CloseHandle(AsHandle(handle_));
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

DirectoryHandle DirectoryHandle::Open(const std::string& path) {
    if (!IsAbsolute(path)) return DirectoryHandle();
    const auto system = SystemPath(path);
    if (!system) return DirectoryHandle();
    return DirectoryHandle(AsNative(OpenDirectoryAt(*system).Release()));
}

DirectoryHandle DirectoryHandle::Enter(const DirectoryHandle& current, const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return DirectoryHandle();
    if (IsAbsolute(path)) return Open(path);
    const std::string here = current.Path();
    if (IsAsciiLetter(path[0]) && path.size() >= 2 && path[1] == ':') {
        // "D:mail": from the current directory when it is on that drive,
        // otherwise from the drive's root (a program's current directory on
        // another drive is its root).
        const bool sameDrive =
            here.size() >= 2 && here[1] == ':' && (here[0] | 0x20) == (path[0] | 0x20);
        const std::string base = sameDrive ? here : path.substr(0, 2) + "\\";
        return Open(JoinPath(base, path.substr(2)));
    }
    if (IsSeparator(path[0])) {
        // "\mail": from the root of the current directory's drive or share.
        if (here.size() >= 2 && here[1] == ':') return Open(here.substr(0, 2) + path);
        if (here.starts_with("\\\\")) {
            const auto server = here.find('\\', 2);
            const auto share = server == std::string::npos ? server : here.find('\\', server + 1);
            return Open((share == std::string::npos ? here : here.substr(0, share)) + path);
        }
        return DirectoryHandle();
    }
    // A relative path that only goes down is opened from the held directory
    // itself, wherever its path has gone; one that goes up with ".." is
    // folded against the directory's path, as Windows folds it.
    std::wstring down;
    std::string component;
    bool up = false;
    const auto finish = [&] {
        if (component == "..") up = true;
        if (!component.empty() && component != "." && component != "..") {
            const auto wide = WideFromUtf8(component);
            if (!wide) up = true;  // no such name: let the full path fail
            if (!down.empty()) down += L'\\';
            if (wide) down += *wide;
        }
        component.clear();
    };
    for (const char c : path) {
        if (IsSeparator(c)) {
            finish();
        } else {
            component += c;
        }
    }
    finish();
    if (up) return here.empty() ? DirectoryHandle() : Open(JoinPath(here, path));
    if (!current.IsOpen()) return DirectoryHandle();
    return DirectoryHandle(
        AsNative(OpenDirectoryRelative(AsHandle(current.handle_), down).Release()));
}

DirectoryHandle DirectoryHandle::Duplicate() const {
    if (!IsOpen()) return DirectoryHandle();
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), AsHandle(handle_), ::GetCurrentProcess(), &copy,
                           0, FALSE, DUPLICATE_SAME_ACCESS))
        return DirectoryHandle();
    return DirectoryHandle(AsNative(copy));
}

std::string DirectoryHandle::Path() const {
    if (!IsOpen()) return std::string();
    // A directory removed while held (once nothing else holds it) has no
    // path any more.
    FILE_STANDARD_INFO standard{};
    if (::GetFileInformationByHandleEx(AsHandle(handle_), FileStandardInfo, &standard,
                                       sizeof standard) &&
        standard.DeletePending)
        return std::string();
    const std::wstring path = FinalPath(AsHandle(handle_));
    if (path.empty()) return std::string();
    // The path must still lead to this directory: a removed one has none.
    const Handle there(::CreateFileW(LongForm(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!there.IsOpen() || !SameFile(there.Get(), AsHandle(handle_))) return std::string();
    return Utf8FromWide(path);
}

// --- Names -----------------------------------------------------------------

std::optional<std::string> ResolveEntryName(const DirectoryHandle& directory,
                                            const std::string& name) {
    if (!directory.IsOpen() || !IsBareName(name)) return std::nullopt;
    const auto wide = WideFromUtf8(name);
    if (!wide) return std::nullopt;
    const HANDLE handle = AsHandle(directory.NativeHandle());
    // The name as the disk spells it: the exact one, otherwise the first
    // (in byte order) that the system takes for the same name.
    std::optional<std::string> best;
    bool listed = false;
    ListDirectory(handle, [&](std::wstring_view entry, DWORD) {
        listed = true;
        if (entry == *wide) {
            best = name;
            return false;
        }
        if (::CompareStringOrdinal(entry.data(), static_cast<int>(entry.size()), wide->data(),
                                   static_cast<int>(wide->size()), TRUE) == CSTR_EQUAL) {
            std::string candidate = Utf8FromWide(entry);
            if (!best || candidate < *best) best = std::move(candidate);
        }
        return true;
    });
    if (best || listed) return best;
    // A directory that may not be listed: the name as given, when it is
    // there.
    const Opened opened = OpenRelative(handle, *wide, FILE_READ_ATTRIBUTES, kShareAll,
                                       kOpenExisting, FILE_OPEN_REPARSE_POINT);
    if (opened.handle.IsOpen()) return name;
    return std::nullopt;
}

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    if (IsSeparator(directory.back())) return directory + name;
    return directory + '\\' + name;
}

PathParts SplitPath(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    if (cut == std::string::npos) return {{}, path};
    std::string folder = path.substr(0, cut);
    // "\name" and "C:\name": a root keeps its separator.
    if (folder.empty() || folder.back() == ':') folder = path.substr(0, cut + 1);
    return {folder, path.substr(cut + 1)};
}

void ForEachMessageEntry(const DirectoryHandle& directory,
                         const std::function<void(const std::string&, bool)>& visit) {
    if (!directory.IsOpen()) return;
    ListDirectory(
        AsHandle(directory.NativeHandle()), [&](std::wstring_view entry, DWORD attributes) {
            const std::string name = Utf8FromWide(entry);
            if (MatchesMessagePattern(name)) {
                constexpr DWORD kNotAFile =
                    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
                visit(name, (attributes & kNotAFile) == 0);
            }
            return true;
        });
}

// --- Reading text ----------------------------------------------------------

TextReader::TextReader(const DirectoryHandle& directory, const std::string& name, LineEnds ends,
                       bool)
    : ends_(ends) {
    // Nothing here blocks on opening, so a listing's word saves nothing.
    const auto [dir, wide] = EntryPlace(directory, name);
    handle_ = AsNative(OpenRegularForReading(dir, wide).Release());
}

TextReader::~TextReader() {
    if (handle_ != DirectoryHandle::kNoHandle) ::CloseHandle(AsHandle(handle_));
}

std::size_t TextReader::ReadFromFile(char* data, std::size_t size) {
    return ReadSome(AsHandle(handle_), data, size);
}

WholeFile ReadWholeFile(const DirectoryHandle& directory, const std::string& name,
                        std::size_t maxBytes) {
    const auto [dir, wide] = EntryPlace(directory, name);
    const Handle file = OpenRegularForReading(dir, wide);
    LARGE_INTEGER size{};
    const auto expected =
        ::GetFileSizeEx(file.Get(), &size) && size.QuadPart > 0
            ? static_cast<std::size_t>(std::min<LONGLONG>(size.QuadPart, 1LL << 40))
            : std::size_t{0};
    return ReadInChunks(expected, maxBytes, [&](char* data, std::size_t size) {
        return ReadSome(file.Get(), data, size);
    });
}

// --- Writing text ----------------------------------------------------------

void WriteFileSafely(const DirectoryHandle& directory, const std::string& name,
                     const std::string& content, NameLookup) {
    // Windows finds names without regard to letter case itself: the exact
    // name and the name in any case are the same file here.
    EntryPlace(directory, name);  // a bare name that Windows allows, in an open directory
    const std::string actual = ResolveEntryName(directory, name).value_or(name);
    const auto [dir, wide] = EntryPlace(directory, actual);

    // The file as it is now, opened for writing (without changing it) as
    // writing it in place would: a read-only file, and one another program
    // holds open without letting others write, are refused here, before
    // anything else happens. Links are followed to the file itself.
    Opened old = OpenRelative(dir, wide, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES, kShareAll,
                              kOpenExisting, FILE_NON_DIRECTORY_FILE);
    if (old.status == kFileIsADirectory) throw IoError(io_code::AccessDenied);
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    std::wstring target;
    if (old.handle.IsOpen()) {
        attributes = AttributesOf(old.handle.Get());
        // A read-only file is refused whoever asks (under Wine the system
        // itself lets an administrator write one).
        if (::GetFileType(old.handle.Get()) != FILE_TYPE_DISK ||
            attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
            throw IoError(io_code::AccessDenied);
        // The new file keeps the old one's attributes (hidden, system,
        // archive).
        attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                      FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        // Where the content really lives, through any links.
        target = FinalPath(old.handle.Get());
    } else if (old.error == ERROR_FILE_NOT_FOUND) {
        const std::wstring here = FinalPath(dir);
        if (!here.empty()) target = here + (here.ends_with(L'\\') ? L"" : L"\\") + wide;
    } else {
        ThrowIoErrorFromWindowsError(old.error);
    }
    if (target.empty()) throw IoError(io_code::FileNotFound);
    target = LongForm(target);

    // A fresh file beside the target, so the replacement stays on one
    // volume.
    DWORD error = ERROR_SUCCESS;
    auto [temp, tempPath] = CreateTemporaryBeside(target, attributes, error);
    if (!temp.IsOpen()) {
        // A directory the user may not write can still hold a file the user
        // may: that file is written where it is.
        if (old.handle.IsOpen() && error == ERROR_ACCESS_DENIED)
            return RewriteInPlace(old.handle, content);
        ThrowIoErrorFromWindowsError(error);
    }
    old.handle.Reset();

    error = WriteAll(temp.Get(), content);
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(temp.Get())) error = ::GetLastError();
    temp.Reset();
    if (error == ERROR_SUCCESS &&
        !::MoveFileExW(tempPath.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = ::GetLastError();
    if (error != ERROR_SUCCESS) {
        ::DeleteFileW(tempPath.c_str());
        ThrowIoErrorFromWindowsError(error);
    }
}

// --- Deleting --------------------------------------------------------------

void RemoveFileEntry(const DirectoryHandle& directory, const std::string& name) {
    if (!directory.IsOpen() || !IsBareName(name)) throw IoError(io_code::FileNotFound);
    const auto actual = ResolveEntryName(directory, name);
    if (!actual) throw IoError(io_code::FileNotFound);
    const auto [dir, wide] = EntryPlace(directory, *actual);
    // The entry itself, a link included (never what it leads to).
    const Opened entry = OpenRelative(dir, wide, DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                                      kOpenExisting, FILE_OPEN_REPARSE_POINT);
    if (!entry.handle.IsOpen()) ThrowIoErrorFromWindowsError(entry.error);
    const DWORD attributes = AttributesOf(entry.handle.Get());
    // A directory (or a link to one) and a device are refused; so is a
    // read-only file, which Windows itself does not delete.
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DEVICE)) != 0 ||
        ::GetFileType(entry.handle.Get()) != FILE_TYPE_DISK)
        throw IoError(io_code::AccessDenied);
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    if (!::SetFileInformationByHandle(entry.handle.Get(), FileDispositionInfo, &disposition,
                                      sizeof disposition))
        ThrowIoErrorFromWindowsError(::GetLastError());
}

}  // namespace korvel
