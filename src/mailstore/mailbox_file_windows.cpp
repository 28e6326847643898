/*
 * Keeps one mbox open for reading and writing from construction to destruction, with the share
 * mode of that open handle serving as the lock. EntryPath turns a directory and a UTF-8 name into
 * the wide path that the opening, the listing and the existence check work from. The constructor
 * also derives the journal's path, and the journal functions open or delete that second file by
 * path on each call, apart from the mbox handle. Failed system calls leave as IoError, except a
 * sharing or lock conflict on opening, which becomes MailboxLocked, and EntryExists, which answers
 * false.
 */
#include <windows.h>

#include <utility>

#include "errors_windows.h"
#include "mailbox_file.h"
#include "mailbox_file_system.h"
#include "wide_text_windows.h"

namespace korvel {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~Handle() {
        if (IsOpen()) ::CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // Swaps instead of closing: the handle held before passes to `other` and is closed when that
    // object dies, so no handle is closed twice.
    Handle& operator=(Handle&& other) noexcept {
        std::swap(handle_, other.handle_);
        return *this;
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

// Keeps a name inside its directory: a separator would lead elsewhere, a colon can name a drive or
// an alternate stream, and a NUL would end the path early in the system call.
bool IsBareName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:") == std::string::npos && name.find('\0') == std::string::npos;
}

// The system path of the entry `name` of `directory`. Throws IoError.
std::wstring EntryPath(const DirectoryHandle& directory, const std::string& name) {
    if (!directory.IsOpen()) throw IoError(io_code::FileNotFound);
    if (!IsBareName(name)) throw IoError(io_code::InvalidFilename);
    std::string folder = directory.Path();
    if (folder.empty()) throw IoError(io_code::FileNotFound);
    // A drive root such as "C:\" already ends in a backslash; "C:\mail" gets one here.
    if (!folder.ends_with('\\')) folder += '\\';
    const std::optional<std::wstring> wide = WideFromUtf8(folder + name);
    if (!wide) throw IoError(io_code::InvalidFilename);
    return *wide;
}

void WriteAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so the size is capped before the cast; 2.5 MiB goes out as
        // 1, 1 and 0.5 MiB. The loop advances by what was really written, not by the chunk asked
        // for.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
        if (!::WriteFile(file, bytes.data(), chunk, &written, nullptr))
            ThrowIoErrorFromWindowsError(::GetLastError());
        bytes.remove_prefix(written);
    }
}

}  // namespace

struct MailboxHandle::State {
    Handle file;
    std::wstring journal;
};

MailboxHandle::MailboxHandle(const DirectoryHandle& directory, const std::string& name)
    : state_(std::make_unique<State>()) {
    const std::wstring path = EntryPath(directory, name);
    // Others may read the mbox meanwhile, never write it.
    Handle file(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // The error is taken at once, before another system call can replace it.
    DWORD error = file.IsOpen() ? ERROR_SUCCESS : ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        // CREATE_NEW fails if the file has appeared since the first attempt, so a file made by
        // another program in between is not taken for a new one.
        file = Handle(::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        error = file.IsOpen() ? ERROR_SUCCESS : ::GetLastError();
    }
    // A second opener that wants to write conflicts with the share mode of the first and ends
    // here.
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) throw MailboxLocked();
    if (error != ERROR_SUCCESS) ThrowIoErrorFromWindowsError(error);
    // A name can pass the bare-name check and still open a device, which has no end to append at
    // or cut back to. The local `file` closes the handle on this throw.
    if (::GetFileType(file.Get()) != FILE_TYPE_DISK) throw IoError(io_code::AccessDenied);
    state_->file = std::move(file);
    // EntryPath always puts a backslash before the name, so the search finds one: "C:\mail\inbox"
    // gives "C:\mail\.inbox.korvel-undo".
    const std::size_t slash = path.find_last_of(L'\\');
    state_->journal = path.substr(0, slash + 1) + L"." + path.substr(slash + 1) + L".korvel-undo";
}

// Defaulted here, where State is complete, as unique_ptr needs it to be for deletion. Closing the
// handle ends the share-mode lock.
MailboxHandle::~MailboxHandle() = default;

std::uint64_t MailboxHandle::Size() {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(state_->file.Get(), &size)) ThrowIoErrorFromWindowsError(::GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t MailboxHandle::ReadAt(std::uint64_t offset, char* data, std::size_t size) {
    // The OVERLAPPED only carries the position, split into two 32-bit halves; the handle is
    // synchronous, so the call still waits for the data.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    // One call gives at most 1 MiB, so a caller wanting more has to go on from `offset` plus the
    // count returned.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 20));
    if (!::ReadFile(state_->file.Get(), data, chunk, &read, &at)) {
        const DWORD error = ::GetLastError();
        // A read positioned at or past the end fails with this error instead of succeeding with
        // zero bytes.
        if (error == ERROR_HANDLE_EOF) return 0;
        ThrowIoErrorFromWindowsError(error);
    }
    return read;
}

void MailboxHandle::WriteAtEnd(std::string_view bytes) {
    LARGE_INTEGER zero{};
    // ReadAt moves the handle's file pointer too, so the end is sought anew before each write.
    if (!::SetFilePointerEx(state_->file.Get(), zero, nullptr, FILE_END))
        ThrowIoErrorFromWindowsError(::GetLastError());
    WriteAll(state_->file.Get(), bytes);
}

void MailboxHandle::CutTo(std::uint64_t size) {
    // Sets the end directly, without going through the file pointer. A `size` beyond the present
    // end would lengthen the file.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    if (!::SetFileInformationByHandle(state_->file.Get(), FileEndOfFileInfo, &end, sizeof end))
        ThrowIoErrorFromWindowsError(::GetLastError());
}

void MailboxHandle::Sync() {
    if (!::FlushFileBuffers(state_->file.Get())) ThrowIoErrorFromWindowsError(::GetLastError());
}

InterruptUndo MailboxHandle::CutBackOnInterrupt(std::uint64_t size) {
    return InterruptUndo::CutBack(reinterpret_cast<std::intptr_t>(state_->file.Get()), size);
}

std::optional<std::string> MailboxHandle::ReadJournal() {
    const Handle file(::CreateFileW(state_->journal.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        const DWORD error = ::GetLastError();
        // Only a missing file means that there is no journal; other failures throw, so an
        // unreadable journal is not mistaken for none.
        if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
        ThrowIoErrorFromWindowsError(error);
    }
    // At most 64 bytes are read, and the string takes its length from `read`, not from a
    // terminating NUL.
    char text[64] = {};
    DWORD read = 0;
    if (!::ReadFile(file.Get(), text, sizeof text, &read, nullptr))
        ThrowIoErrorFromWindowsError(::GetLastError());
    return std::string(text, read);
}

void MailboxHandle::WriteJournal(std::uint64_t size) {
    // CREATE_ALWAYS empties a journal already there. Windows refuses that for a hidden file unless
    // the hidden attribute is given again, so the attribute matters for more than the first
    // creation.
    const Handle file(::CreateFileW(state_->journal.c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr));
    if (!file.IsOpen()) ThrowIoErrorFromWindowsError(::GetLastError());
    try {
        WriteAll(file.Get(), JournalText(size));
        if (!::FlushFileBuffers(file.Get())) ThrowIoErrorFromWindowsError(::GetLastError());
    } catch (const IoError&) {
        ::DeleteFileW(state_->journal.c_str());
        throw;
    }
}

void MailboxHandle::RemoveJournal() {
    // A journal already gone counts as removed, so this may be called when none was written.
    if (!::DeleteFileW(state_->journal.c_str()) && ::GetLastError() != ERROR_FILE_NOT_FOUND)
        ThrowIoErrorFromWindowsError(::GetLastError());
}

// --- Entries ---------------------------------------------------------------

void ForEachEntryName(const DirectoryHandle& directory,
                      const std::function<void(const std::string&)>& visit) {
    // The asterisk passes the bare-name check and makes the search pattern "folder\*".
    const std::wstring pattern = EntryPath(directory, "*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) return;
        ThrowIoErrorFromWindowsError(error);
    }
    // Ends the search even when `visit` or the name conversion throws.
    const std::unique_ptr<void, decltype(&::FindClose)> held(search, &::FindClose);
    do {
        const std::string name = Utf8FromWide(found.cFileName);
        if (name != "." && name != "..") visit(name);
    } while (::FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on failure; only the error code tells a
    // complete listing from a broken one.
    if (::GetLastError() != ERROR_NO_MORE_FILES) ThrowIoErrorFromWindowsError(::GetLastError());
}

// A closed directory or an unusable name gives false instead of an exception; a subdirectory
// counts as existing.
bool EntryExists(const DirectoryHandle& directory, const std::string& name) {
    try {
        return ::GetFileAttributesW(EntryPath(directory, name).c_str()) != INVALID_FILE_ATTRIBUTES;
    } catch (const IoError&) {
        return false;
    }
}

}  // namespace korvel
