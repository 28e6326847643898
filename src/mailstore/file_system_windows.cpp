#include "file_system.h"

// The file layer on Windows. Names are UTF-8 in the program and UTF-16 at
// the system's wide calls. Directories are held by handle, and entries are
// opened relative to that handle (NtCreateFile with a root directory), so a
// held directory stays the one that was opened whatever happens to its path.

#include <windows.h>
// Needs windows.h first.
#include <aclapi.h>
#include <winternl.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "errors.h"
#include "errors_windows.h"
#include "interrupt_undo.h"
#include "whole_file_read.h"
#include "wide_text_windows.h"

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

// A system path ("\\?\C:\MAIL\", "\\?\UNC\server\share") in the form the user
// knows ("C:\MAIL\", "\\server\share").
std::wstring UserForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\?\\UNC\\")) return L"\\\\" + path.substr(8);
    if (path.starts_with(L"\\\\?\\")) return path.substr(4);
    return path;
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
    return UserForm(path);
}

// The system's form ("\\?\") of a path FinalPath gave.
std::wstring LongForm(const std::wstring& path) {
    if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + path.substr(2);
    return L"\\\\?\\" + path;
}

// The absolute path `path` as the directory it names was reached by: "."
// and ".." folded, "/" turned into "\\", no separator at its end but a
// root's. Empty for text that names no path.
std::string ReachedPath(const std::string& path) {
    const auto system = SystemPath(path);
    if (!system) return std::string();
    std::wstring user = UserForm(*system);
    while (user.size() > 3 && user.back() == L'\\' && !user.ends_with(L":\\")) user.pop_back();
    return Utf8FromWide(user);
}

// True when the two open files are the same file.
bool SameFile(HANDLE a, HANDLE b) {
    BY_HANDLE_FILE_INFORMATION x{};
    BY_HANDLE_FILE_INFORMATION y{};
    return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// True when the system path `path` leads to the file open as `handle`.
bool LeadsTo(const std::wstring& path, HANDLE handle) {
    const Handle there(::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return there.IsOpen() && SameFile(there.Get(), handle);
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

// Creates a fresh file in the folder `directory` (a system path ending in a
// backslash) for the new content of the file `base` there or elsewhere, with
// `attributes`. A name that is taken (by another writer, or left by one that
// died) is passed over for the next. Returns its handle (with DELETE and
// WRITE_DAC), or none with `error` set.
Handle CreateTemporaryIn(const std::wstring& directory, const std::wstring& base, DWORD attributes,
                         DWORD& error, std::uint64_t processId = 0) {
    const std::wstring pid = std::to_wstring(
        processId != 0 ? processId : static_cast<std::uint64_t>(::GetCurrentProcessId()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring temp = directory + L"." + base + L".tmp";
        temp += pid;
        temp += L"-" + std::to_wstring(attempt);
        Handle file(::CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC,
                                  0, nullptr, CREATE_NEW, attributes, nullptr));
        if (file.IsOpen()) return file;
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return Handle();
}

// Gives the file open as `to` (with WRITE_DAC) the access list of the file
// open as `from` (with READ_CONTROL): who may read and change it, and
// whether the list inherits from the folder. The owner stays the user who
// saves, as giving a file to another user takes a privilege (as chown(2)
// does on POSIX). Returns ERROR_SUCCESS or the error that kept the list from
// being copied.
DWORD CopyAccessList(HANDLE from, HANDLE to) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD error = ::GetSecurityInfo(from, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, &dacl, nullptr, &descriptor);
    if (error != ERROR_SUCCESS) return error;
    const std::unique_ptr<void, decltype(&::LocalFree)> held(descriptor, &::LocalFree);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision)) return ::GetLastError();
    // A list that inherits from the folder takes the folder's entries again
    // (the new file lies in the same folder); one that does not stays so.
    const SECURITY_INFORMATION inheritance = (control & SE_DACL_PROTECTED) != 0
                                                 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                 : UNPROTECTED_DACL_SECURITY_INFORMATION;
    return ::SetSecurityInfo(to, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inheritance, nullptr,
                             nullptr, dacl, nullptr);
}

// Gives the file open as `file` (with DELETE) the name `target` (a system
// path), replacing the file of that name at once when `replace` says so and
// refusing it otherwise. Through the file's own handle, so that the access
// list it now carries never keeps it from moving. Returns ERROR_SUCCESS or
// the error.
DWORD RenameOver(HANDLE file, const std::wstring& target, bool replace) {
    const std::size_t nameBytes = (target.size() + 1) * sizeof(wchar_t);
    std::vector<std::uint64_t> buffer(
        (sizeof(FILE_RENAME_INFO) + nameBytes) / sizeof(std::uint64_t) + 1);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = replace ? TRUE : FALSE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    info->FileName[target.size()] = L'\0';
    return ::SetFileInformationByHandle(file, FileRenameInfo, info,
                                        static_cast<DWORD>(buffer.size() * sizeof(std::uint64_t)))
               ? ERROR_SUCCESS
               : ::GetLastError();
}

// Removes the file open as `file` (with DELETE) once it is closed.
void Discard(HANDLE file) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// The same beside `target` (a system path).
Handle CreateTemporaryBeside(const std::wstring& target, DWORD attributes, DWORD& error,
                             std::uint64_t processId = 0) {
    const auto slash = target.find_last_of(L'\\');
    return CreateTemporaryIn(target.substr(0, slash + 1), target.substr(slash + 1), attributes,
                             error, processId);
}

// The file that writing `name` of `directory` replaces, as the safe save
// finds it: opened for writing (without changing it) as writing it in place
// would, so that a read-only file, and one another program holds open
// without letting others write, are refused before anything else happens;
// links are followed to the file itself. `target` is the system path where
// its content lives (where it will, when there is no file yet), `attributes`
// those the new file keeps. Throws IoError.
struct OldFile {
    Opened old;
    DWORD attributes = FILE_ATTRIBUTE_NORMAL;
    std::wstring target;
    bool link = false;  // a link stands at the name, taken as an entry of its own
};

// Whether the file open as `file` may be replaced by a writer: a file on a
// disk, neither a directory nor read-only (under Wine the system itself
// lets an administrator write a read-only file). Returns its attributes, to
// be kept; throws IoError "File access denied" otherwise.
DWORD ReplaceableFile(HANDLE file) {
    DWORD attributes = AttributesOf(file);
    if (::GetFileType(file) != FILE_TYPE_DISK || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
        throw IoError(io_code::AccessDenied);
    // The new file keeps the old one's attributes (hidden, system,
    // archive).
    attributes &= FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

OldFile FindOldFile(const DirectoryHandle& directory, const std::string& name) {
    // Windows finds names without regard to letter case itself: the exact
    // name and the name in any case are the same file here.
    EntryPlace(directory, name);  // a bare name that Windows allows, in an open directory
    const std::string actual = ResolveEntryName(directory, name).value_or(name);
    const auto [dir, wide] = EntryPlace(directory, actual);

    OldFile found;
    found.old = OpenRelative(dir, wide, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL,
                             kShareAll, kOpenExisting, FILE_NON_DIRECTORY_FILE);
    Opened& old = found.old;
    if (old.status == kFileIsADirectory) throw IoError(io_code::AccessDenied);
    if (old.handle.IsOpen()) {
        found.attributes = ReplaceableFile(old.handle.Get());
        // Where the content really lives, through any links.
        found.target = FinalPath(old.handle.Get());
    } else if (old.error == ERROR_FILE_NOT_FOUND) {
        const std::wstring here = FinalPath(dir);
        if (!here.empty()) found.target = here + (here.ends_with(L'\\') ? L"" : L"\\") + wide;
    } else {
        ThrowIoErrorFromWindowsError(old.error);
    }
    if (found.target.empty()) throw IoError(io_code::FileNotFound);
    found.target = LongForm(found.target);
    return found;
}

// The entry `name` of `directory` itself, a reparse point (a symbolic link,
// a junction) not followed: a link to a file is a file that is there
// (`link`: never written through, its access list not copied), a regular
// file is opened as FindOldFile opens it, a directory (a junction among
// them) and anything else is refused. `target` is the entry's own path.
// Throws IoError.
OldFile FindEntryItself(const DirectoryHandle& directory, const std::string& name) {
    EntryPlace(directory, name);  // a bare name that Windows allows, in an open directory
    const std::string actual = ResolveEntryName(directory, name).value_or(name);
    const auto [dir, wide] = EntryPlace(directory, actual);

    OldFile found;
    found.old =
        OpenRelative(dir, wide, FILE_WRITE_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL, kShareAll,
                     kOpenExisting, FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
    Opened& old = found.old;
    if (old.status == kFileIsADirectory) throw IoError(io_code::AccessDenied);
    if (!old.handle.IsOpen() && old.error == ERROR_ACCESS_DENIED) {
        // A link the user may not write as a file is still an entry there.
        const Opened entry = OpenRelative(dir, wide, FILE_READ_ATTRIBUTES, kShareAll, kOpenExisting,
                                          FILE_OPEN_REPARSE_POINT);
        if (entry.handle.IsOpen() &&
            (AttributesOf(entry.handle.Get()) & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
            (AttributesOf(entry.handle.Get()) & FILE_ATTRIBUTE_DIRECTORY) == 0)
            found.link = true;
        else
            ThrowIoErrorFromWindowsError(old.error);
    } else if (old.handle.IsOpen()) {
        const DWORD attributes = AttributesOf(old.handle.Get());
        if (attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            found.link = true;
            old.handle.Reset();
        } else {
            found.attributes = ReplaceableFile(old.handle.Get());
        }
    } else if (old.error != ERROR_FILE_NOT_FOUND) {
        ThrowIoErrorFromWindowsError(old.error);
    }
    const std::wstring here = FinalPath(dir);
    if (here.empty()) throw IoError(io_code::FileNotFound);
    found.target = LongForm(here + (here.ends_with(L'\\') ? L"" : L"\\") + wide);
    return found;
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
    : handle_(std::exchange(other.handle_, kNoHandle)), reachedBy_(std::move(other.reachedBy_)) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
    if (this != &other) {
        if (IsOpen()) ::CloseHandle(AsHandle(handle_));
        handle_ = std::exchange(other.handle_, kNoHandle);
        reachedBy_ = std::move(other.reachedBy_);
    }
    return *this;
}

DirectoryHandle DirectoryHandle::Open(const std::string& path) {
    if (!IsAbsolute(path)) return DirectoryHandle();
    const auto system = SystemPath(path);
    if (!system) return DirectoryHandle();
    Handle opened = OpenDirectoryAt(*system);
    if (!opened.IsOpen()) return DirectoryHandle();
    return DirectoryHandle(AsNative(opened.Release()), ReachedPath(path));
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
    Handle opened = OpenDirectoryRelative(AsHandle(current.handle_), down);
    if (!opened.IsOpen()) return DirectoryHandle();
    return DirectoryHandle(AsNative(opened.Release()),
                           here.empty() ? std::string() : ReachedPath(JoinPath(here, path)));
}

DirectoryHandle DirectoryHandle::Duplicate() const {
    if (!IsOpen()) return DirectoryHandle();
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), AsHandle(handle_), ::GetCurrentProcess(), &copy,
                           0, FALSE, DUPLICATE_SAME_ACCESS))
        return DirectoryHandle();
    return DirectoryHandle(AsNative(copy), reachedBy_);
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
    if (path.empty()) {
        // The system cannot tell (Wine, beyond 260 characters): the path that
        // reached the directory, when it still leads there.
        const auto reached = SystemPath(reachedBy_);
        return !reachedBy_.empty() && reached && LeadsTo(*reached, AsHandle(handle_))
                   ? reachedBy_
                   : std::string();
    }
    // The path must still lead to this directory: a removed one has none.
    if (!LeadsTo(LongForm(path), AsHandle(handle_))) return std::string();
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

bool CanListEntries(const DirectoryHandle& directory) {
    if (!directory.IsOpen()) return false;
    return OpenRelative(AsHandle(directory.NativeHandle()), L"", FILE_LIST_DIRECTORY, kShareAll,
                        kOpenExisting, FILE_DIRECTORY_FILE)
        .handle.IsOpen();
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
    LARGE_INTEGER fileSize{};
    const auto expected =
        ::GetFileSizeEx(file.Get(), &fileSize) && fileSize.QuadPart > 0
            ? static_cast<std::size_t>(std::min<LONGLONG>(fileSize.QuadPart, 1LL << 40))
            : std::size_t{0};
    WholeFile whole = ReadInChunks(expected, maxBytes, [&](char* data, std::size_t size) {
        return ReadSome(file.Get(), data, size);
    });
    // FILETIME counts 100 ns from 1601-01-01 UTC.
    FILETIME written{};
    if (::GetFileTime(file.Get(), nullptr, nullptr, &written)) {
        const auto ticks =
            (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        whole.modified = ticks / 10000000 - 11644473600LL;
    }
    return whole;
}

FileReading::FileReading(const DirectoryHandle& directory, const std::string& name, bool) {
    // Nothing here blocks on opening, so a listing's word saves nothing.
    const auto [dir, wide] = EntryPlace(directory, name);
    handle_ = AsNative(OpenRegularForReading(dir, wide).Release());
}

FileReading::~FileReading() {
    if (handle_ != DirectoryHandle::kNoHandle) ::CloseHandle(AsHandle(handle_));
}

std::size_t FileReading::Read(char* data, std::size_t size) {
    return ReadSome(AsHandle(handle_), data, size);
}

std::int64_t FileReading::Modified() {
    if (!modified_) {
        FILETIME written{};
        if (!::GetFileTime(AsHandle(handle_), nullptr, nullptr, &written))
            ThrowIoErrorFromWindowsError(::GetLastError());
        // FILETIME counts 100 ns from 1601-01-01 UTC.
        const auto ticks =
            (static_cast<std::int64_t>(written.dwHighDateTime) << 32) | written.dwLowDateTime;
        modified_ = ticks / 10000000 - 11644473600LL;
    }
    return *modified_;
}

// --- Writing text ----------------------------------------------------------

void WriteFileSafely(const DirectoryHandle& directory, const std::string& name,
                     const std::string& content, NameLookup) {
    OldFile found = FindOldFile(directory, name);
    Opened& old = found.old;

    // A fresh file beside the target, so the replacement stays on one
    // volume. It takes the old file's place with the old file's attributes
    // and access list, so that nothing but the content changes.
    DWORD error = ERROR_SUCCESS;
    Handle temp = CreateTemporaryBeside(found.target, found.attributes, error);
    if (!temp.IsOpen()) {
        // A directory the user may not write can still hold a file the user
        // may: that file is written where it is.
        if (old.handle.IsOpen() && error == ERROR_ACCESS_DENIED)
            return RewriteInPlace(old.handle, content);
        ThrowIoErrorFromWindowsError(error);
    }
    if (old.handle.IsOpen()) error = CopyAccessList(old.handle.Get(), temp.Get());
    old.handle.Reset();

    if (error == ERROR_SUCCESS) error = WriteAll(temp.Get(), content);
    if (error == ERROR_SUCCESS && !::FlushFileBuffers(temp.Get())) error = ::GetLastError();
    if (error == ERROR_SUCCESS) error = RenameOver(temp.Get(), found.target, true);
    if (error != ERROR_SUCCESS) {
        Discard(temp.Get());
        ThrowIoErrorFromWindowsError(error);
    }
}

// --- Writing a file in pieces ----------------------------------------------

// The temporary file stays open until it is renamed into place through its
// own handle, or removed through it, as WriteFileSafely does.
struct FileReplacement::State {
    std::wstring target;
    Handle file;          // open until renamed or removed
    std::string pending;  // appended, not yet written
    bool replace = true;
    bool flush = true;
    bool closed = false;  // nothing more may be appended
    InterruptUndo undo;   // removes the temporary file on the console's events
};

FileReplacement::FileReplacement(const DirectoryHandle& directory, const std::string& name,
                                 const Options& options)
    : state_(new State()) {
    // Windows finds any name without regard to letter case: the lookup
    // changes nothing here.
    // A name known to be free (RefuseAtCommit) is looked up all the same,
    // the entry itself, as the target's path comes from the lookup.
    OldFile found = options.throughLinks && options.existing != ExistingFile::RefuseAtCommit
                        ? FindOldFile(directory, name)
                        : FindEntryItself(directory, name);
    if ((found.old.handle.IsOpen() || found.link) && options.existing != ExistingFile::Replace)
        throw IoError(io_code::FileExists);
    state_->target = found.target;
    state_->replace = options.existing == ExistingFile::Replace;
    state_->flush = options.flush;
    DWORD error = ERROR_SUCCESS;
    Handle temp;
    if (options.staging != nullptr) {
        if (!options.staging->IsOpen()) throw IoError(io_code::FileNotFound);
        std::wstring folder = FinalPath(AsHandle(options.staging->NativeHandle()));
        if (folder.empty()) throw IoError(io_code::FileNotFound);
        if (!folder.ends_with(L'\\')) folder += L'\\';
        const auto slash = found.target.find_last_of(L'\\');
        temp = CreateTemporaryIn(LongForm(folder), found.target.substr(slash + 1), found.attributes,
                                 error, options.processId);
    } else {
        temp = CreateTemporaryBeside(found.target, found.attributes, error, options.processId);
    }
    if (!temp.IsOpen()) ThrowIoErrorFromWindowsError(error);
    // A file replaced keeps its access list, as a saved one does.
    if (found.old.handle.IsOpen()) {
        error = CopyAccessList(found.old.handle.Get(), temp.Get());
        if (error != ERROR_SUCCESS) {
            Discard(temp.Get());
            ThrowIoErrorFromWindowsError(error);
        }
    }
    state_->file = std::move(temp);
    state_->undo = InterruptUndo::RemoveFile(reinterpret_cast<std::intptr_t>(state_->file.Get()));
}

void FileReplacement::DeleteState::operator()(State* state) const noexcept { delete state; }

void FileReplacement::Abandon() noexcept {
    if (!state_ || !state_->file.IsOpen()) return;
    state_->undo.Forget();
    Discard(state_->file.Get());
    state_->file.Reset();
}

void FileReplacement::Append(std::string_view bytes) {
    if (!state_ || !state_->file.IsOpen() || state_->closed) throw IoError(io_code::AccessDenied);
    state_->pending.append(bytes);
    if (state_->pending.size() < 64 * 1024) return;
    if (const DWORD error = WriteAll(state_->file.Get(), state_->pending); error != ERROR_SUCCESS) {
        Abandon();
        ThrowIoErrorFromWindowsError(error);
    }
    state_->pending.clear();
}

void FileReplacement::Close() {
    if (!state_ || !state_->file.IsOpen()) throw IoError(io_code::AccessDenied);
    if (state_->closed) return;
    DWORD error = WriteAll(state_->file.Get(), state_->pending);
    state_->pending = std::string();
    if (error == ERROR_SUCCESS && state_->flush && !::FlushFileBuffers(state_->file.Get()))
        error = ::GetLastError();
    state_->closed = true;
    if (error != ERROR_SUCCESS) {
        Abandon();
        ThrowIoErrorFromWindowsError(error);
    }
}

void FileReplacement::Commit() {
    Close();
    if (const DWORD error = RenameOver(state_->file.Get(), state_->target, state_->replace);
        error != ERROR_SUCCESS) {
        Abandon();
        ThrowIoErrorFromWindowsError(error);
    }
    state_->undo.Forget();
    state_->file.Reset();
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
