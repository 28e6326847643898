/*
 * Makes test files with Windows attributes, access lists or an exclusive open handle, and answers
 * what the tests ask about paths, drives and directory identity. The makers return callables that
 * touch no file until they are given a path; they then write the bytes first and add the special
 * state afterwards. A held file is the one state that outlives such a call: copies of its maker
 * share the handle, and LetGo closes it.
 */
#include <windows.h>
// Needs windows.h first.
#include <aclapi.h>
#include <sddl.h>

#include <memory>

#include "support/fixture_windows.h"

namespace korvel::test {

namespace {

std::wstring Wide(const std::string& path) { return FsPath(path).wstring(); }

// The attributes come after the write because a file already marked read-only cannot be opened for
// writing.
bool WriteWithAttributes(const std::string& path, const std::string& bytes, DWORD attributes) {
    WriteBytes(path, bytes);
    return ::SetFileAttributesW(Wide(path).c_str(), attributes) != 0;
}

// The text form (SDDL) of what `parts` of the security of `path` say; empty
// when the system cannot tell.
std::string SecurityText(const std::string& path, SECURITY_INFORMATION parts) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(Wide(path).c_str(), SE_FILE_OBJECT, parts, nullptr, nullptr,
                                nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    // Stays null when the conversion fails; LocalFree accepts null, so both frees below run on
    // either outcome.
    LPWSTR text = nullptr;
    std::wstring result;
    if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, parts,
                                                               &text, nullptr))
        result = text;
    ::LocalFree(text);
    ::LocalFree(descriptor);
    return std::string(result.begin(), result.end());  // SDDL is ASCII
}

// Gives `path` the access list written as `sddl` ("D:..."), which takes
// nothing from the folder when it is marked so ("D:P...").
bool SetAccessList(const std::string& path, const std::string& sddl) {
    const std::wstring text(sddl.begin(), sddl.end());
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                                &descriptor, nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    // Points into `descriptor` once it is read, so the descriptor may be freed only after
    // SetNamedSecurityInfoW has used the list.
    PACL list = nullptr;
    std::wstring name = Wide(path);
    const bool set =
        ::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

// Closes the handle when the last copy of the row's maker goes, or when
// the test lets go of it.
struct HeldFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    void Close() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
        // Makes a second Close harmless: LetGo may close the handle before the destructor runs.
        handle = INVALID_HANDLE_VALUE;
    }
    ~HeldFile() { Close(); }
};

// The maker of HeldWithoutSharing: a type of its own, so that LetGo finds it.
struct HoldWithoutSharing {
    std::string bytes;
    // Shared because std::function copies its target: closing through one copy lets go of the file
    // for all of them.
    std::shared_ptr<HeldFile> held;
    bool operator()(const std::string& path) const {
        WriteBytes(path, bytes);
        // Closes the handle of an earlier call, which the assignment below would otherwise
        // overwrite and leak.
        held->Close();
        held->handle = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        return held->handle != INVALID_HANDLE_VALUE;
    }
};

}  // namespace

std::string RealPath(const QTemporaryDir& dir) {
    const std::wstring path = dir.path().toStdWString();
    HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open the directory");
    wchar_t buffer[4096];
    const DWORD n = ::GetFinalPathNameByHandleW(handle, buffer, 4096, VOLUME_NAME_DOS);
    ::CloseHandle(handle);
    // On success n is the length without the terminator; for a buffer too small it is the size
    // needed, so 4096 or more means no usable name.
    if (n == 0 || n >= 4096) throw std::runtime_error("cannot name the directory");
    std::wstring final(buffer, n);
    // The UNC form is tested first because it also starts with the shorter prefix:
    // \\?\UNC\host\share becomes \\host\share, while \\?\C:\Temp becomes C:\Temp.
    if (final.starts_with(L"\\\\?\\UNC\\"))
        final = L"\\\\" + final.substr(8);
    else if (final.starts_with(L"\\\\?\\"))
        final = final.substr(4);
    return QString::fromStdWString(final).toStdString();
}

// Compares identity rather than names: volume serial number and both halves of the file index must
// agree. A closed handle or a path that cannot be opened gives false.
bool Holds(const DirectoryHandle& handle, const std::string& path) {
    if (!handle.IsOpen()) return false;
    HANDLE there = ::CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (there == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same =
        ::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle.NativeHandle()), &a) &&
        ::GetFileInformationByHandle(there, &b) &&
        a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
        a.nFileIndexLow == b.nFileIndexLow;
    ::CloseHandle(there);
    return same;
}

// The u8string makes the path decode the bytes as UTF-8; a plain std::string would be read in the
// process's code page.
std::filesystem::path FsPath(const std::string& path) {
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

QString PathAsText(const std::string& path) { return QString::fromStdString(path); }

void ActAsSelf() {}

MakeEntry ReadOnlyFile(std::string bytes) {
    return [bytes](const std::string& path) {
        return WriteWithAttributes(path, bytes, FILE_ATTRIBUTE_READONLY);
    };
}

MakeEntry HiddenFile(std::string bytes) {
    return [bytes](const std::string& path) {
        return WriteWithAttributes(path, bytes, FILE_ATTRIBUTE_HIDDEN);
    };
}

MakeEntry SharedWithEveryone(std::string bytes) {
    return [bytes](const std::string& path) {
        WriteBytes(path, bytes);
        const std::string owner = SecurityText(path, OWNER_SECURITY_INFORMATION);  // "O:<sid>"
        // An owner text of "O:BA" gives D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FRFW;;;WD). An empty text
        // names no owner, and the maker fails.
        return owner.size() > 2 && SetAccessList(path, "D:P(A;;FA;;;SY)(A;;FA;;;" +
                                                           owner.substr(2) + ")(A;;FRFW;;;WD)");
    };
}

std::string AccessListOf(const std::string& path) {
    return SecurityText(path, DACL_SECURITY_INFORMATION);
}

MakeEntry HeldWithoutSharing(std::string bytes) {
    return HoldWithoutSharing{std::move(bytes), std::make_shared<HeldFile>()};
}

std::string MissingDrive() {
    const DWORD drives = ::GetLogicalDrives();
    // Bit 0 stands for A:, so Y: is bit 24. The search runs down to E:, so with Y: and X: taken it
    // gives "W:"; A: is the answer when Y: to E: are all in use.
    for (char letter = 'Y'; letter > 'D'; --letter) {
        if ((drives & (1u << (letter - 'A'))) == 0) return std::string(1, letter) + ':';
    }
    return "A:";
}

void LetGo(const MakeEntry& make) {
    if (const auto* hold = make.target<HoldWithoutSharing>()) hold->held->Close();
}

}  // namespace korvel::test
